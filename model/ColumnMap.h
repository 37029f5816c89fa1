// A per-column map of the grid model (surface elevation, layer boundary, distance ...),
// addressed [i][j] over nx x ny columns, row i holding j = 0..ny-1 contiguously. The map keeps
// its own dimensions, so a reader can tell a map of the current grid from one left by an
// earlier grid of another size (Fits) instead of reading past it.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

template <typename T> class CColumnMap
{
public:
    bool Exists() const { return m_exists; }
    int Nx() const { return m_nx; }
    int Ny() const { return m_ny; }
    // True when the map exists with exactly these dimensions.
    bool Fits(int nx, int ny) const { return m_exists && m_nx == nx && m_ny == ny; }

    // A new map with every entry `fill`; negative dimensions count as 0. Memory that cannot be
    // had throws std::bad_alloc with the map as it was.
    void Allocate(int nx, int ny, T fill = T{})
    {
        nx = std::max(nx, 0);
        ny = std::max(ny, 0);
        m_data.assign(static_cast<size_t>(nx) * static_cast<size_t>(ny), fill);
        m_nx = nx;
        m_ny = ny;
        m_exists = true;
    }
    void Release()
    {
        m_data.clear();
        m_data.shrink_to_fit();
        m_nx = m_ny = 0;
        m_exists = false;
    }
    void Fill(T value) { std::fill(m_data.begin(), m_data.end(), value); }

    T& operator()(int i, int j)
    {
        assert(i >= 0 && i < m_nx && j >= 0 && j < m_ny);
        return m_data[static_cast<size_t>(i) * static_cast<size_t>(m_ny) + static_cast<size_t>(j)];
    }
    const T& operator()(int i, int j) const
    {
        assert(i >= 0 && i < m_nx && j >= 0 && j < m_ny);
        return m_data[static_cast<size_t>(i) * static_cast<size_t>(m_ny) + static_cast<size_t>(j)];
    }
    // Row i: ny entries, for whole-row file reads and writes.
    T* Row(int i) { return m_data.data() + static_cast<size_t>(i) * static_cast<size_t>(m_ny); }
    const T* Row(int i) const { return m_data.data() + static_cast<size_t>(i) * static_cast<size_t>(m_ny); }

private:
    std::vector<T> m_data;
    int m_nx = 0;
    int m_ny = 0;
    bool m_exists = false;
};

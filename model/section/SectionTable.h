// A rows x columns table of a section data set (grid nodes, layer values, uncertainty grids),
// row i holding its columns contiguously. It stores only the extent its filler gave it, however
// large the data set's capacity: an entry beyond that extent reads as 0, as an entry of a freshly
// cleared full-capacity table would.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

template <typename T> class CSectionTable
{
public:
    // A cleared table of rows x columns; negative extents count as 0.
    void Assign(int rows, int columns)
    {
        m_rows = std::max(rows, 0);
        m_columns = std::max(columns, 0);
        m_data.assign(static_cast<size_t>(m_rows) * static_cast<size_t>(m_columns), T{});
    }
    void Release()
    {
        m_data.clear();
        m_data.shrink_to_fit();
        m_rows = m_columns = 0;
    }

    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    bool Contains(int i, int j) const { return i >= 0 && i < m_rows && j >= 0 && j < m_columns; }

    T& operator()(int i, int j)
    {
        assert(Contains(i, j));
        return m_data[Index(i, j)];
    }
    const T& operator()(int i, int j) const
    {
        assert(Contains(i, j));
        return m_data[Index(i, j)];
    }
    // 0 outside the stored extent.
    T Get(int i, int j) const { return Contains(i, j) ? m_data[Index(i, j)] : T{}; }
    T* Row(int i)
    {
        assert(i >= 0 && i < m_rows);
        return m_data.data() + Index(i, 0);
    }
    const T* Row(int i) const
    {
        assert(i >= 0 && i < m_rows);
        return m_data.data() + Index(i, 0);
    }

private:
    size_t Index(int i, int j) const
    {
        return static_cast<size_t>(i) * static_cast<size_t>(m_columns) + static_cast<size_t>(j);
    }

    std::vector<T> m_data;
    int m_rows = 0;
    int m_columns = 0;
};

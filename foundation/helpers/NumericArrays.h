// Matrices and three-dimensional tensors of the numeric code, each one contiguous block that
// owns itself. A matrix is addressed m[i][j] with the index ranges it was made with
// ([nrl..nrh][ncl..nch], often 1-based); row i follows row i - 1 directly, so a whole matrix is
// written to or read from a file in one call through Data(). A tensor is addressed t[i][j][k]
// over [0..a][0..b][0..c], element (i (b + 1) + j) (c + 1) + k of its block.
// Matrices start cleared to zero; tensors are not cleared (their users fill every element).
// When memory cannot be had std::bad_alloc is thrown (AllocationFailure): the sizes follow from
// what a user typed or a file gave, and the command that asked is abandoned with nothing changed.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

// Throws std::bad_alloc.
[[noreturn]] void AllocationFailure();

namespace numeric_detail
{

// Element count of the extents; AllocationFailure when it cannot be represented.
size_t CheckedCount(int64_t a, int64_t b, int64_t c, size_t elementSize);

template <typename T> std::unique_ptr<T[]> AllocateBlock(size_t count, bool cleared)
{
    if (count == 0)
        return nullptr;
    T* p = cleared ? new (std::nothrow) T[count]() : new (std::nothrow) T[count];
    if (p == nullptr)
        AllocationFailure();
    return std::unique_ptr<T[]>(p);
}

// One row (or one innermost run) with the lower index it is addressed from.
template <typename T> class CIndexedRun
{
public:
    CIndexedRun(T* first, int64_t lower, int64_t count) : m_first(first), m_lower(lower), m_count(count) {}
    T& operator[](int64_t j) const
    {
        assert(j >= m_lower && j - m_lower < m_count);
        return m_first[j - m_lower];
    }
    T* begin() const { return m_first; }
    T* end() const { return m_first + m_count; }

private:
    T* m_first;
    int64_t m_lower;
    int64_t m_count;
};

} // namespace numeric_detail

template <typename T> class CMatrix
{
public:
    static_assert(std::is_arithmetic_v<T>);
    using Row = numeric_detail::CIndexedRun<T>;
    using ConstRow = numeric_detail::CIndexedRun<const T>;

    CMatrix() = default;
    CMatrix(int64_t nrl, int64_t nrh, int64_t ncl, int64_t nch)
        : m_nrl(nrl), m_ncl(ncl), m_rows(nrh >= nrl ? nrh - nrl + 1 : 0),
          m_cols(nch >= ncl ? nch - ncl + 1 : 0)
    {
        size_t count = numeric_detail::CheckedCount(m_rows, m_cols, 1, sizeof(T));
        if (count == 0)
            m_rows = m_cols = 0;
        m_data = numeric_detail::AllocateBlock<T>(count, true);
    }
    CMatrix(CMatrix&&) noexcept = default;
    CMatrix& operator=(CMatrix&&) noexcept = default;

    Row operator[](int64_t i)
    {
        assert(i >= m_nrl && i - m_nrl < m_rows);
        return Row(m_data.get() + (i - m_nrl) * m_cols, m_ncl, m_cols);
    }
    ConstRow operator[](int64_t i) const
    {
        assert(i >= m_nrl && i - m_nrl < m_rows);
        return ConstRow(m_data.get() + (i - m_nrl) * m_cols, m_ncl, m_cols);
    }

    bool Empty() const { return m_data == nullptr; }
    int64_t RowLow() const { return m_nrl; }
    int64_t RowHigh() const { return m_nrl + m_rows - 1; }
    int64_t ColLow() const { return m_ncl; }
    int64_t ColHigh() const { return m_ncl + m_cols - 1; }
    int64_t Rows() const { return m_rows; }
    int64_t Cols() const { return m_cols; }
    size_t Size() const { return static_cast<size_t>(m_rows * m_cols); }
    T* Data() { return m_data.get(); }
    const T* Data() const { return m_data.get(); }
    void Release() { *this = CMatrix(); }

private:
    std::unique_ptr<T[]> m_data;
    int64_t m_nrl = 0;
    int64_t m_ncl = 0;
    int64_t m_rows = 0;
    int64_t m_cols = 0;
};

template <typename T> class CTensor
{
public:
    static_assert(std::is_arithmetic_v<T>);

    template <typename E> class Plane
    {
    public:
        Plane(E* first, int64_t n2, int64_t n3) : m_first(first), m_n2(n2), m_n3(n3) {}
        numeric_detail::CIndexedRun<E> operator[](int64_t j) const
        {
            assert(j >= 0 && j < m_n2);
            return numeric_detail::CIndexedRun<E>(m_first + j * m_n3, 0, m_n3);
        }

    private:
        E* m_first;
        int64_t m_n2;
        int64_t m_n3;
    };

    CTensor() = default;
    CTensor(int64_t a, int64_t b, int64_t c)
        : m_n1(a >= 0 ? a + 1 : 0), m_n2(b >= 0 ? b + 1 : 0), m_n3(c >= 0 ? c + 1 : 0)
    {
        size_t count = numeric_detail::CheckedCount(m_n1, m_n2, m_n3, sizeof(T));
        if (count == 0)
            m_n1 = m_n2 = m_n3 = 0;
        m_data = numeric_detail::AllocateBlock<T>(count, false);
    }
    CTensor(CTensor&&) noexcept = default;
    CTensor& operator=(CTensor&&) noexcept = default;

    Plane<T> operator[](int64_t i)
    {
        assert(i >= 0 && i < m_n1);
        return Plane<T>(m_data.get() + i * m_n2 * m_n3, m_n2, m_n3);
    }
    Plane<const T> operator[](int64_t i) const
    {
        assert(i >= 0 && i < m_n1);
        return Plane<const T>(m_data.get() + i * m_n2 * m_n3, m_n2, m_n3);
    }

    bool Empty() const { return m_data == nullptr; }
    // Extents: a + 1, b + 1, c + 1.
    int64_t Extent1() const { return m_n1; }
    int64_t Extent2() const { return m_n2; }
    int64_t Extent3() const { return m_n3; }
    size_t Size() const { return static_cast<size_t>(m_n1 * m_n2 * m_n3); }
    T* Data() { return m_data.get(); }
    const T* Data() const { return m_data.get(); }
    void Release() { *this = CTensor(); }

private:
    std::unique_ptr<T[]> m_data;
    int64_t m_n1 = 0;
    int64_t m_n2 = 0;
    int64_t m_n3 = 0;
};

// [nrl..nrh][ncl..nch] of a 4-byte type (int32_t or float), cleared.
template <typename T = float> CMatrix<T> AllocMatrix4(int64_t nrl, int64_t nrh, int64_t ncl, int64_t nch)
{
    static_assert(sizeof(T) == 4);
    return CMatrix<T>(nrl, nrh, ncl, nch);
}

// [0..n][0..m] of doubles, cleared; the lower bounds are passed as 0 and ignored.
inline CMatrix<double> AllocDoubleMatrix(int64_t /*nrl*/, int64_t n, int64_t /*ncl*/, int64_t m)
{
    return CMatrix<double>(0, n, 0, m);
}

// [0..n][0..m] of a 4-byte type, cleared; the lower bounds are passed as 0 and ignored.
template <typename T = float>
CMatrix<T> AllocMatrix4ZeroBased(int64_t /*nrl*/, int64_t n, int64_t /*ncl*/, int64_t m)
{
    static_assert(sizeof(T) == 4);
    return CMatrix<T>(0, n, 0, m);
}

// [0..a][0..b][0..c] of a 4-byte type, not cleared; status is set to 0.
template <typename T = float>
CTensor<T> AllocTensor4(int64_t /*l1*/, int64_t a, int64_t /*l2*/, int64_t b, int64_t /*l3*/, int64_t c,
                        int& status)
{
    static_assert(sizeof(T) == 4);
    status = 0;
    return CTensor<T>(a, b, c);
}

// [0..a][0..b][0..c] of floats, not cleared.
inline CTensor<float> AllocFloatTensor(int64_t /*l1*/, int64_t a, int64_t /*l2*/, int64_t b, int64_t /*l3*/,
                                       int64_t c)
{
    return CTensor<float>(a, b, c);
}

#include "foundation/helpers/NumericArrays.h"

#include "support/AddressSanitizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

namespace
{

TEST(AllocMatrix4, IsOneClearedBlockAddressedWithItsLowerBounds)
{
    CMatrix<float> m = AllocMatrix4(1, 3, 1, 2);
    ASSERT_FALSE(m.Empty());
    EXPECT_EQ(m.Rows(), 3);
    EXPECT_EQ(m.Cols(), 2);
    EXPECT_EQ(m.RowLow(), 1);
    EXPECT_EQ(m.RowHigh(), 3);
    EXPECT_EQ(m.ColLow(), 1);
    EXPECT_EQ(m.ColHigh(), 2);
    ASSERT_EQ(m.Size(), 6u);
    for (size_t k = 0; k < m.Size(); ++k)
        EXPECT_EQ(m.Data()[k], 0.0f);
    EXPECT_EQ(&m[1][1], m.Data());
    // Row 2 follows row 1 directly.
    EXPECT_EQ(&m[2][1], &m[1][2] + 1);
    EXPECT_EQ(&m[3][2], m.Data() + 5);
    m[2][2] = 7.5f;
    EXPECT_EQ(m.Data()[3], 7.5f);
}

TEST(AllocMatrix4, HoldsInt32AndNegativeBounds)
{
    CMatrix<int32_t> m = AllocMatrix4<int32_t>(-1, 1, -2, 0);
    EXPECT_EQ(m.Size(), 9u);
    m[-1][-2] = 1;
    m[1][0] = 9;
    EXPECT_EQ(m.Data()[0], 1);
    EXPECT_EQ(m.Data()[8], 9);
}

TEST(AllocMatrix4, EmptyRangeGivesAnEmptyMatrix)
{
    CMatrix<float> m = AllocMatrix4(1, 0, 1, 5);
    EXPECT_TRUE(m.Empty());
    EXPECT_EQ(m.Size(), 0u);
}

TEST(ZeroBasedMatrices, IgnoreTheLowerBoundsAndHaveOneSpareIndex)
{
    CMatrix<double> d = AllocDoubleMatrix(0, 4, 0, 2);
    EXPECT_EQ(d.Rows(), 5);
    EXPECT_EQ(d.Cols(), 3);
    EXPECT_EQ(d[4][2], 0.0);
    EXPECT_EQ(&d[4][2], d.Data() + 14);

    CMatrix<int32_t> z = AllocMatrix4ZeroBased<int32_t>(0, 2, 0, 2);
    EXPECT_EQ(z.Size(), 9u);
    EXPECT_EQ(z.RowLow(), 0);
    for (int32_t v : z[2])
        EXPECT_EQ(v, 0);
}

TEST(Tensors, AddressElementsInOneBlockWithTheInnerIndexFastest)
{
    int status = -1;
    CTensor<float> t = AllocTensor4(0, 2, 0, 3, 0, 4, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(t.Extent1(), 3);
    EXPECT_EQ(t.Extent2(), 4);
    EXPECT_EQ(t.Extent3(), 5);
    ASSERT_EQ(t.Size(), 60u);
    // t[i][j] points at element (i (b + 1) + j) (c + 1).
    EXPECT_EQ(&t[1][2][0], t.Data() + (1 * 4 + 2) * 5);
    EXPECT_EQ(&t[2][3][4], t.Data() + 59);
    t[1][2][3] = 4.0f;
    EXPECT_EQ(t.Data()[(1 * 4 + 2) * 5 + 3], 4.0f);

    CTensor<int32_t> ti = AllocTensor4<int32_t>(0, 1, 0, 1, 0, 1, status);
    EXPECT_EQ(ti.Size(), 8u);
    CTensor<float> f = AllocFloatTensor(0, 0, 0, 0, 0, 9);
    EXPECT_EQ(f.Size(), 10u);
}

TEST(NumericArrays, MoveHandsTheBlockOverAndReleaseFreesIt)
{
    CMatrix<float> a = AllocMatrix4(0, 9, 0, 9);
    float* block = a.Data();
    CMatrix<float> b = std::move(a);
    EXPECT_EQ(b.Data(), block);
    b.Release();
    EXPECT_TRUE(b.Empty());
    // Reassigning frees the old block (checked by the sanitizer build).
    for (int i = 1; i < 5; ++i)
        b = AllocMatrix4(0, i * 10, 0, i * 10);
    EXPECT_EQ(b.Rows(), 41);
}

// The sizes follow from what a user typed or a file gave: a size memory cannot hold throws, so
// the command that asked is abandoned instead of the program.
TEST(AllocationFailure, ASizeBeyondSixtyFourBitsThrows)
{
    EXPECT_THROW(AllocMatrix4(0, INT64_MAX / 4, 0, 15), std::bad_alloc);
    int status = 0;
    EXPECT_THROW(AllocTensor4(0, 1 << 30, 0, 1 << 30, 0, 1 << 30, status), std::bad_alloc);
    EXPECT_THROW(AllocationFailure(), std::bad_alloc);
}

#ifndef QUELLION_ASAN
// The sanitizer's allocator reports such a request instead of failing it.
TEST(AllocationFailure, AnAllocationTheSystemRefusesThrows)
{
    // 2^56 bytes: representable, but more than any address space holds.
    EXPECT_THROW(AllocFloatTensor(0, (1 << 20) - 1, 0, (1 << 20) - 1, 0, (1 << 14) - 1), std::bad_alloc);
}
#endif

} // namespace

#include "app/drawing/DrawingList.h"

#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

// Records its draw and its release under its tag.
class Probe : public CDrawingElement
{
public:
    Probe(int tag, double distance, std::vector<int>* drawn, int* released)
        : CDrawingElement("Probe"), m_tag(tag), m_distance(distance), m_drawn(drawn), m_released(released)
    {
    }
    ~Probe() override
    {
        if (m_released)
            ++*m_released;
    }
    void ComputeEyeDistance(float, float, float) override { eyeDistance = m_distance; }
    void Draw(CQuellionDC&, int& largestX, int&) override
    {
        if (m_drawn)
            m_drawn->push_back(m_tag);
        largestX = std::max(largestX, m_tag);
    }

private:
    int m_tag;
    double m_distance;
    std::vector<int>* m_drawn;
    int* m_released;
};

TEST(DrawingList, DrawsFarthestFirstAndOfEqualDistancesTheLaterFirst)
{
    std::vector<int> drawn;
    CDrawingList list(3000.0f);
    const double distances[] = {5.0, 9.0, 5.0, 1.0, 9.0, 5.0};
    for (int n = 0; n < 6; ++n)
        ASSERT_TRUE(list.Append(std::make_unique<Probe>(n, distances[n], &drawn, nullptr)));
    list.Project(3000.0, -0.6, 0.3);
    CRecordingDC dc;
    list.Draw(dc);
    EXPECT_EQ(drawn, (std::vector<int>{4, 1, 5, 2, 0, 3}));
    EXPECT_EQ(list.largestX, 5);
}

TEST(DrawingList, FullListDropsAndReleasesTheNextElement)
{
    int released = 0;
    std::vector<int> drawn;
    {
        CDrawingList list(3000.0f);
        for (int n = 0; n < CDrawingList::kCapacity; ++n)
            ASSERT_TRUE(list.Append(std::make_unique<Probe>(0, 1.0, nullptr, &released)));
        EXPECT_FALSE(list.Append(std::make_unique<Probe>(1, 1.0, &drawn, &released)));
        EXPECT_EQ(released, 1);
        EXPECT_EQ(list.Count(), CDrawingList::kCapacity);
        CRecordingDC dc;
        list.Draw(dc);
        EXPECT_TRUE(drawn.empty());
    }
    EXPECT_EQ(released, CDrawingList::kCapacity + 1);
}

TEST(DrawingList, SortByDepthPlacesEveryKeyOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> keys;
        std::vector<int> order;
    } cases[] = {
        {{}, {}},
        {{3, 1, 2}, {1, 2, 0}},
        {{2, 2, 1, 2}, {2, 0, 1, 3}},
        // Keys at or above the old used-entry mark, infinities and NaN all get a place.
        {{1e9f, 5, 2e9f, 1e9f}, {1, 0, 3, 2}},
        {{nan, 4, inf, -inf, nan, 4}, {3, 1, 5, 2, 0, 4}},
    };
    for (const Case& c : cases) {
        std::vector<int> order = SortByDepth(c.keys.data(), static_cast<int>(c.keys.size()));
        EXPECT_EQ(order, c.order);
        FreeDepthOrder(order);
        EXPECT_TRUE(order.empty());
    }
}

TEST(DrawingList, ProjectMeasuresFromTheEyePoint)
{
    CDrawingList list(3000.0f);
    auto line = std::make_unique<CLine3D>();
    line->P1 = {0, 0, 0};
    line->P2 = {0, 0, 0};
    CLine3D* seen = line.get();
    list.Append(std::move(line));
    list.Project(2500.0, 1.0, 0.5);
    EXPECT_NEAR(seen->eyeDistance, 2500.0, 1e-2);
}

} // namespace

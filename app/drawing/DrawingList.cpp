#include "app/drawing/DrawingList.h"

#include <algorithm>
#include <cmath>
#include <numeric>

CDrawingList::CDrawingList(float eye) : eyeDistance(eye)
{
    m_elements.reserve(kCapacity);
}

bool CDrawingList::Append(std::unique_ptr<CDrawingElement> element)
{
    if (!element || Count() >= kCapacity)
        return false;
    m_elements.push_back(std::move(element));
    return true;
}

void CDrawingList::Project(double R, double azimuth, double elevation)
{
    const CEyePoint eye = ComputeEyePoint(R, azimuth, elevation);
    for (auto& element : m_elements) {
        element->ComputeCentroid();
        element->ComputeEyeDistance(eye.x, eye.y, eye.z);
    }
}

void CDrawingList::Draw(CQuellionDC& dc)
{
    std::vector<float> keys(m_elements.size());
    for (size_t n = 0; n < keys.size(); ++n)
        keys[n] = static_cast<float>(m_elements[n]->eyeDistance);
    std::vector<int> order = SortByDepth(keys.data(), Count());
    for (auto at = order.rbegin(); at != order.rend(); ++at)
        m_elements[static_cast<size_t>(*at)]->Draw(dc, largestX, largestAbsY);
    FreeDepthOrder(order);
}

std::vector<int> SortByDepth(const float* keys, int n)
{
    std::vector<int> order(static_cast<size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [keys](int a, int b) {
        const float ka = keys[a], kb = keys[b];
        if (std::isnan(ka))
            return false;
        return std::isnan(kb) || ka < kb;
    });
    return order;
}

void FreeDepthOrder(std::vector<int>& order)
{
    std::vector<int>().swap(order);
}

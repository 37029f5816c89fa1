// The display list of one 3D render: at most kCapacity elements, owned, drawn from the farthest
// from the eye to the nearest (painter's algorithm; no other hidden-surface test, no clipping).
// Of two elements at the same distance the one appended later is drawn first, so the earlier
// one ends up on top. An element that a full list cannot take is released by Append.
#pragma once

#include "app/drawing/DrawingElement.h"

#include <memory>
#include <vector>

class CDrawingList
{
public:
    static constexpr int kCapacity = 131072;

    explicit CDrawingList(float eyeDistance);

    // False, with the element released, when the list is full.
    bool Append(std::unique_ptr<CDrawingElement> element);
    int Count() const { return static_cast<int>(m_elements.size()); }
    CDrawingElement* Element(int index) const { return m_elements[static_cast<size_t>(index)].get(); }

    // Centroids and eye distances of every element, in table order, from the camera's eye.
    void Project(double eyeDistance, double azimuth, double elevation);
    // Every element, farthest first, widening largestX and largestAbsY.
    void Draw(CQuellionDC& dc);

    CScreenTransform transform;
    int largestX = 0;
    int largestAbsY = 0;
    float eyeDistance = 0.0f;

private:
    std::vector<std::unique_ptr<CDrawingElement>> m_elements;
};

// The order of the keys from the smallest up (order[0] indexes the smallest key): a stable
// sort, so equal keys keep their table order; keys that are not numbers come last.
std::vector<int> SortByDepth(const float* keys, int n);
void FreeDepthOrder(std::vector<int>& order);

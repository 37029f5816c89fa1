// The display list of one 3D render, owning its elements, drawn from the farthest from the eye
// to the nearest (painter's algorithm; no other hidden-surface test, no clipping). Of two
// elements at the same distance the one appended later is drawn first, so the earlier one ends
// up on top. It takes every polygon made in it, however many faces the model shows; of the
// elements appended one by one (axes and their labels) at most kCapacity, so that a damaged tick
// count cannot fill memory: Append releases the ones past that.
#pragma once

#include "app/drawing/DrawingElement.h"

#include <memory>
#include <new>
#include <vector>

// Room for the polygons of one display list at a time, in blocks. A scene keeps one from render
// to render, so that a render neither allocates its many polygons one by one nor has the system
// hand it fresh pages for them; it keeps room for at most kKeptRoom polygons between lists, so
// that one huge render does not hold its memory for the rest of the run.
class CPolygonStore
{
public:
    CPolygonStore() = default;
    ~CPolygonStore() { Clear(); }
    CPolygonStore(const CPolygonStore&) = delete;
    CPolygonStore& operator=(const CPolygonStore&) = delete;

    static constexpr size_t kKeptRoom = 131072;

    CPolygon3D* Make(float projection, int count);
    // Destroys every polygon made; room for up to kKeptRoom stays for the next list.
    void Clear();
    size_t Count() const { return m_used; }
    // Polygons that fit in the blocks held.
    size_t Room() const { return m_blocks.size() * kBlock; }

private:
    static constexpr size_t kBlock = 4096;
    struct Slot {
        alignas(CPolygon3D) unsigned char bytes[sizeof(CPolygon3D)];
    };
    CPolygon3D* At(size_t n) const
    {
        return std::launder(reinterpret_cast<CPolygon3D*>(m_blocks[n / kBlock][n % kBlock].bytes));
    }

    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    size_t m_used = 0;
};

class CDrawingList
{
public:
    static constexpr int kCapacity = 131072;

    // The polygons the list makes live in `store` (one list at a time; null: a store of the
    // list's own).
    explicit CDrawingList(float eyeDistance, CPolygonStore* store = nullptr);
    ~CDrawingList();
    CDrawingList(const CDrawingList&) = delete;
    CDrawingList& operator=(const CDrawingList&) = delete;

    // False, with the element released, when kCapacity elements were appended already.
    bool Append(std::unique_ptr<CDrawingElement> element);
    // A polygon that the list owns but does not hold until AppendMade.
    CPolygon3D* MakePolygon(float projection, int count = 4);
    // Appends a polygon of MakePolygon; false for none.
    bool AppendMade(CPolygon3D* polygon);
    // A sheet number that no other polygon of the list has yet.
    int NewSheet() { return ++m_sheets; }
    int Count() const { return static_cast<int>(m_elements.size()); }
    CDrawingElement* Element(int index) const { return m_elements[static_cast<size_t>(index)]; }

    // Centroids and eye distances of every element, in table order, from the camera's eye.
    void Project(double eyeDistance, double azimuth, double elevation);
    // Every element, farthest first, widening largestX and largestAbsY.
    void Draw(CQuellionDC& dc);

    CScreenTransform transform;
    int largestX = 0;
    int largestAbsY = 0;
    float eyeDistance = 0.0f;

private:
    std::vector<CDrawingElement*> m_elements;              // in table order
    std::vector<std::unique_ptr<CDrawingElement>> m_owned; // those appended from outside
    CPolygonStore m_ownStore;
    CPolygonStore* m_store;
    int m_sheets = 0;
};

// The order of the keys from the smallest up (order[0] indexes the smallest key): a stable
// sort, so equal keys keep their table order; keys that are not numbers come last.
std::vector<int> SortByDepth(const float* keys, int n);
void FreeDepthOrder(std::vector<int>& order);

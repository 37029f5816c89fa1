#include "app/drawing/DrawingList.h"

#include "app/drawing/CairoDC.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>

namespace
{

// The painter's run of plain quads, filled a colour at a time instead of one cairo fill each. A
// quad goes into a layer above every pending quad that may share a pixel with it, is of another
// colour and of another sheet (a sheet's quads do not overlap), and no lower than the others
// there; the layers are filled one after another, each a fill a colour. Two quads whose order
// shows are so filled in their order, and the quads of one layer and colour in any order. What
// may move are pixels on the edges where quads meet.
class CQuadFills
{
public:
    explicit CQuadFills(CCairoDC& dc)
        : m_dc(dc), m_width(dc.DeviceWidth()), m_height(dc.DeviceHeight()),
          m_columns(std::max(1, (dc.DeviceWidth() + kTile - 1) / kTile)),
          m_rows(std::max(1, (dc.DeviceHeight() + kTile - 1) / kTile)),
          m_tiles(static_cast<size_t>(m_columns) * static_cast<size_t>(m_rows))
    {
    }

    // False for a quad to be drawn by itself: one whose sides cross (the union of such a quad
    // with others under the winding rule is not what filling it alone gives) or that reaches
    // past the picture (cairo's clipping of a union can mark the picture's edge pixels there),
    // after everything pending has been filled; and one wholly off the picture, which colours
    // no pixel wherever it comes in the order.
    bool Add(const CPoint (&corners)[4], COLORREF color, int sheet)
    {
        double x[4], y[4];
        for (int n = 0; n < 4; ++n)
            m_dc.LogicalToDevice(corners[n].x, corners[n].y, x[n], y[n]);
        const auto [x0, x1] = std::minmax({x[0], x[1], x[2], x[3]});
        const auto [y0, y1] = std::minmax({y[0], y[1], y[2], y[3]});
        if (x1 < 0.0 || y1 < 0.0 || x0 > m_width || y0 > m_height)
            return false;
        if (x0 < 0.0 || y0 < 0.0 || x1 > m_width || y1 > m_height || !Simple(x, y)) {
            Flush();
            return false;
        }
        const int c0 = TileOf(x0, m_columns), c1 = TileOf(x1, m_columns);
        const int r0 = TileOf(y0, m_rows), r1 = TileOf(y1, m_rows);
        uint32_t layer = 0;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const Tile& tile = m_tiles[Index(r, c)];
                if (tile.generation != m_generation)
                    continue;
                const bool apart = (sheet != 0 && tile.sheet == static_cast<uint32_t>(sheet)) ||
                                   (!tile.mixedColors && tile.color == color);
                layer = std::max(layer, tile.layer + (apart ? 0u : 1u));
            }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                Tile& tile = m_tiles[Index(r, c)];
                if (tile.generation != m_generation || layer > tile.layer) {
                    tile = {m_generation, layer, static_cast<uint32_t>(sheet), color, false};
                } else {
                    if (tile.sheet != static_cast<uint32_t>(sheet))
                        tile.sheet = kMixed;
                    if (tile.color != color)
                        tile.mixedColors = true;
                }
            }
        // One turning sense for all, so that under the winding rule the path is their union.
        Fill& pending = FillOf(layer, color);
        const bool reversed = Area(x, y) < 0.0;
        for (int n = 0; n < 4; ++n) {
            const int c = reversed ? 3 - n : n;
            pending.corners.push_back(x[c]);
            pending.corners.push_back(y[c]);
        }
        pending.counts.push_back(4);
        return true;
    }

    void Flush()
    {
        for (size_t l = 0; l < m_layerCount; ++l) {
            Layer& layer = m_layers[l];
            for (size_t f = 0; f < layer.used; ++f) {
                Fill& pending = layer.fills[f];
                m_dc.FillPixelPolygons(pending.corners.data(), pending.counts.data(),
                                       static_cast<int>(pending.counts.size()), pending.color);
                pending.corners.clear();
                pending.counts.clear();
            }
            layer.used = 0;
        }
        m_layerCount = 0;
        ++m_generation;
    }

private:
    static constexpr int kTile = 4; // pixels a side
    static constexpr uint32_t kMixed = 0xffffffffu;
    // The highest pending layer on the tile, and the sheet and colour of all its quads there
    // (kMixed, mixedColors: not one).
    struct Tile {
        uint32_t generation = 0;
        uint32_t layer = 0;
        uint32_t sheet = 0;
        COLORREF color = 0;
        bool mixedColors = false;
    };
    struct Fill {
        COLORREF color = 0;
        std::vector<double> corners; // device pixels, x and y
        std::vector<int> counts;
    };
    struct Layer {
        std::vector<Fill> fills;
        size_t used = 0;
    };

    // Convex, or with one reflex corner: the sides of a quad cross exactly when the turns at its
    // corners go two one way and two the other. Corners on whole pixels make the turns exact.
    static bool Simple(const double (&x)[4], const double (&y)[4])
    {
        int left = 0, right = 0;
        for (int n = 0; n < 4; ++n) {
            const int a = (n + 3) % 4, b = (n + 1) % 4;
            const double turn = (x[n] - x[a]) * (y[b] - y[n]) - (y[n] - y[a]) * (x[b] - x[n]);
            left += turn > 0.0;
            right += turn < 0.0;
        }
        return std::min(left, right) == 0 || (std::min(left, right) == 1 && left + right == 4);
    }
    static double Area(const double (&x)[4], const double (&y)[4])
    {
        double area = 0.0;
        for (int i = 0, j = 3; i < 4; j = i++)
            area += x[j] * y[i] - x[i] * y[j];
        return area;
    }
    static int TileOf(double pixel, int count)
    {
        return static_cast<int>(std::clamp(std::floor(pixel / kTile), 0.0, static_cast<double>(count - 1)));
    }
    size_t Index(int row, int column) const
    {
        return static_cast<size_t>(row) * static_cast<size_t>(m_columns) + static_cast<size_t>(column);
    }
    Fill& FillOf(uint32_t index, COLORREF color)
    {
        if (index >= m_layers.size())
            m_layers.resize(index + 1);
        m_layerCount = std::max<size_t>(m_layerCount, index + 1);
        Layer& layer = m_layers[index];
        for (size_t f = 0; f < layer.used; ++f)
            if (layer.fills[f].color == color)
                return layer.fills[f];
        if (layer.used == layer.fills.size())
            layer.fills.emplace_back();
        Fill& fill = layer.fills[layer.used++];
        fill.color = color;
        return fill;
    }

    CCairoDC& m_dc;
    double m_width, m_height;
    int m_columns, m_rows;
    std::vector<Tile> m_tiles;
    uint32_t m_generation = 1;
    std::vector<Layer> m_layers;
    size_t m_layerCount = 0;
};

} // namespace

CPolygon3D* CPolygonStore::Make(float projection, int count)
{
    const size_t block = m_used / kBlock;
    if (block == m_blocks.size())
        m_blocks.push_back(std::unique_ptr<Slot[]>(new Slot[kBlock]));
    CPolygon3D* made = new (m_blocks[block][m_used % kBlock].bytes) CPolygon3D(projection, count);
    ++m_used;
    return made;
}

void CPolygonStore::Clear()
{
    for (size_t n = 0; n < m_used; ++n)
        At(n)->~CPolygon3D();
    m_used = 0;
    m_blocks.resize(std::min(m_blocks.size(), kKeptRoom / kBlock));
}

CDrawingList::CDrawingList(float eye, CPolygonStore* store)
    : eyeDistance(eye), m_store(store ? store : &m_ownStore)
{
    m_store->Clear();
    m_elements.reserve(kCapacity);
}

CDrawingList::~CDrawingList()
{
    m_store->Clear();
}

bool CDrawingList::Append(std::unique_ptr<CDrawingElement> element)
{
    if (!element || m_owned.size() >= static_cast<size_t>(kCapacity))
        return false;
    m_owned.push_back(std::move(element));
    m_elements.push_back(m_owned.back().get());
    return true;
}

CPolygon3D* CDrawingList::MakePolygon(float projection, int count)
{
    return m_store->Make(projection, count);
}

bool CDrawingList::AppendMade(CPolygon3D* polygon)
{
    if (!polygon)
        return false;
    m_elements.push_back(polygon);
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
    CCairoDC* cairo = dynamic_cast<CCairoDC*>(&dc);
    std::optional<CQuadFills> fills;
    if (cairo && cairo->HasDevice()) {
        fills.emplace(*cairo);
        // As a polygon's own draw leaves it.
        dc.SetPolyFillMode(ALTERNATE);
    }
    for (auto at = order.rbegin(); at != order.rend(); ++at) {
        // The depth order jumps about memory: ask for an element a few draws ahead of its turn.
        constexpr std::ptrdiff_t kAhead = 8;
        if (order.rend() - at > kAhead) {
            const char* ahead = reinterpret_cast<const char*>(m_elements[static_cast<size_t>(at[kAhead])]);
            for (int line = 0; line < 3; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        CDrawingElement& element = *m_elements[static_cast<size_t>(*at)];
        if (fills) {
            CPoint corners[4];
            int sheet = 0;
            if (!element.PlainQuad(corners, sheet, largestX, largestAbsY))
                fills->Flush();
            else if (fills->Add(corners, element.fillColor, sheet))
                continue;
        }
        element.Draw(dc, largestX, largestAbsY);
    }
    if (fills)
        fills->Flush();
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

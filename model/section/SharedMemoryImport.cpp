// The hand-over block "OrvandelData" of the sibling refraction program: 69,213,080 bytes,
// little-endian, dense arrays of fixed strides (1024 nodes per line, 50 nodes per grid column,
// 2001 lines or columns, 100 points), no header magic.
//
// The block is another process's memory: every count is read once, checked against its field in
// the block and the data set's capacity, and only that checked copy is used afterwards, so a
// block rewritten during the import cannot lead a read or a write out of bounds.
#include "geo/georef/GeoReference.h"
#include "model/section/OrvandelDataN.h"
#include "platform/Encoding.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

// Strides and offsets of the block.
constexpr int kBlockLines = 2001;
constexpr int kBlockNodesPerLine = 1024;
constexpr int kBlockNodesPerColumn = 50;
constexpr int kBlockColumns = 2001;
constexpr int kBlockPoints = 100;
constexpr size_t kNameUnits = 256;
constexpr size_t kFolderUnits = 1112 / 2;

constexpr size_t kStatus = 0;
constexpr size_t kNX = 4;
constexpr size_t kNY = 8;
constexpr size_t kDoubleGridFlag = 12;
constexpr size_t kCellSizeX = 88;
constexpr size_t kCellSizeY = 92;
constexpr size_t kOriginX = 96;
constexpr size_t kOriginY = 100;
constexpr size_t kCorners = 104;
constexpr size_t kLineCount = 160;
constexpr size_t kNodeCounts = 164;
constexpr size_t kLinePositions = 8168;
constexpr size_t kLineSecondCoordinates = 16172;
constexpr size_t kNodeX = 24176;
constexpr size_t kNodeElevations = 8220272;
constexpr size_t kNodeLayers = 16416368;
constexpr size_t kNodeValues = 24612464;
constexpr size_t kNodeWeights = 32808560;
constexpr size_t kMinimumReliableDepths = 41004656;
constexpr size_t kMaximumReliableDepths = 41020664;
constexpr size_t kSiteLayerCounts = 41084696;
constexpr size_t kSiteNames = 41124716;
constexpr size_t kSiteCellI = 42149228;
constexpr size_t kSiteCellJ = 42157232;
constexpr size_t kNodesPerColumn = 42165236;
constexpr size_t kColumnCount = 42165240;
constexpr size_t kGridElevations = 42165244;
constexpr size_t kGridNodeX = 42565444;
constexpr size_t kGridValues = 42965644;
constexpr size_t kFolder = 44566444;
constexpr size_t kPointCount = 44567556;
constexpr size_t kPointX = 44567560;
constexpr size_t kPointY = 44567960;
constexpr size_t kPointWords = 44568360;

static_assert(kNodeElevations == kNodeX + size_t(kBlockLines) * kBlockNodesPerLine * 4);
static_assert(kSiteCellI == kSiteNames + size_t(kBlockLines) * kNameUnits * 2);
static_assert(kGridNodeX == kGridElevations + size_t(kBlockColumns) * kBlockNodesPerColumn * 4);
static_assert(kPointCount == kFolder + kFolderUnits * 2);
static_assert(kPointWords + kBlockPoints * 4 <= kOrvandelBlockSize);

// The block's data as plain loads; the mapping gives no alignment guarantee beyond the page.
class CBlock
{
public:
    explicit CBlock(const unsigned char* data) : m_data(data) {}
    template <typename T> T At(size_t offset) const
    {
        T value;
        std::memcpy(&value, m_data + offset, sizeof value);
        return value;
    }
    int32_t Int(size_t offset) const { return At<int32_t>(offset); }
    float Float(size_t offset) const { return At<float>(offset); }
    static size_t LineEntry(size_t base, int line) { return base + 4 * static_cast<size_t>(line); }
    static size_t NodeEntry(size_t base, int line, int node)
    {
        return base + 4 * (static_cast<size_t>(line) * kBlockNodesPerLine + static_cast<size_t>(node));
    }
    static size_t GridEntry(size_t base, int column, int node)
    {
        return base + 4 * (static_cast<size_t>(column) * kBlockNodesPerColumn + static_cast<size_t>(node));
    }
    // UTF-16LE text up to its zero within `units`; nullopt-like false when no zero is there.
    bool Text(size_t offset, size_t units, std::u16string& text) const
    {
        text.clear();
        for (size_t k = 0; k < units; ++k) {
            const auto unit = At<uint16_t>(offset + 2 * k);
            if (unit == 0)
                return true;
            text += static_cast<char16_t>(unit);
        }
        return false;
    }

private:
    const unsigned char* m_data;
};

// The counts of a block, each read once and checked.
struct CBlockCounts {
    int32_t status = 0;
    int32_t lineCount = 0;
    std::vector<int32_t> nodeCounts;
    int32_t nodesPerColumn = 0;
    int32_t columnCount = 0;
    int32_t pointCount = 0;
    bool folderTerminated = false;
    std::u16string folder;
};

bool InRange(int32_t count, int limit)
{
    return count >= 0 && count <= limit;
}

bool ReadCounts(const CBlock& block, const COrvandelData& data, CBlockCounts& counts)
{
    counts.status = block.Int(kStatus);
    counts.lineCount = block.Int(kLineCount);
    if (!InRange(counts.lineCount, std::min(kBlockLines, data.LineCapacity())))
        return false;
    // Nodes of a line are stored only when the data set's own nodes are not matched instead.
    const int nodeLimit =
        data.dataType == 3 ? kBlockNodesPerLine : std::min(kBlockNodesPerLine, data.NodeCapacity());
    counts.nodeCounts.resize(static_cast<size_t>(counts.lineCount));
    for (int m = 0; m < counts.lineCount; ++m) {
        const int32_t n = block.Int(CBlock::LineEntry(kNodeCounts, m));
        if (!InRange(n, nodeLimit))
            return false;
        counts.nodeCounts[static_cast<size_t>(m)] = n;
    }
    counts.nodesPerColumn = block.Int(kNodesPerColumn);
    counts.columnCount = block.Int(kColumnCount);
    counts.pointCount = block.Int(kPointCount);
    if (!InRange(counts.nodesPerColumn, std::min(kBlockNodesPerColumn, data.ColumnNodeCapacity())) ||
        !InRange(counts.columnCount, std::min(kBlockColumns, data.ColumnCapacity())) ||
        !InRange(counts.pointCount, std::min(kBlockPoints, COrvandelData::kMaxFlagPoints)))
        return false;
    counts.folderTerminated = block.Text(kFolder, kFolderUnits, counts.folder);
    return true;
}

// The data set's own nodes of a line (data type 3) take layer, value and weight of the first
// block node of the line whose x lies within 0.01 of theirs; unmatched nodes get layer 1, value 0
// and weight 1.0. The block's node value for this form is kept in its elevation array.
void MatchExistingNodes(const CBlock& block, int m, int blockNodes, std::vector<COrvandelData::Node>& nodes)
{
    const double tolerance = 0.01f;
    std::vector<std::pair<float, int>> candidates;
    candidates.reserve(static_cast<size_t>(blockNodes));
    for (int k = 0; k < blockNodes; ++k) {
        const float x = block.Float(CBlock::NodeEntry(kNodeX, m, k));
        if (std::isfinite(x))
            candidates.emplace_back(x, k);
    }
    std::sort(candidates.begin(), candidates.end());
    for (COrvandelData::Node& node : nodes) {
        int best = -1;
        const double x = node.x;
        if (std::isfinite(x)) {
            // The window is wider than the tolerance; the exact test below decides.
            auto it = std::lower_bound(candidates.begin(), candidates.end(), x - 2 * tolerance,
                                       [](const std::pair<float, int>& c, double v) { return c.first < v; });
            for (; it != candidates.end() && it->first <= x + 2 * tolerance; ++it)
                if (std::fabs(static_cast<double>(it->first) - x) <= tolerance &&
                    (best < 0 || it->second < best))
                    best = it->second;
        }
        if (best < 0) {
            node.layer = 1;
            node.value = 0.0f;
            node.weight = 1.0f;
        } else {
            node.layer = block.Int(CBlock::NodeEntry(kNodeLayers, m, best));
            node.value = block.Float(CBlock::NodeEntry(kNodeElevations, m, best));
            node.weight = block.Float(CBlock::NodeEntry(kNodeWeights, m, best));
        }
    }
}

// The import. `labelled` is the N-level data set: it also takes the header's georeference, the
// site labels and cell pairs; the base level takes lines, grid, points and folder only.
int ImportBlock(COrvandelData& data, COrvandelDataN* labelled, const unsigned char* bytes, size_t size,
                std::string& folder)
{
    if (bytes == nullptr || size < kOrvandelBlockSize)
        return COrvandelData::kRefused;
    const CBlock block(bytes);
    CBlockCounts counts;
    if (!ReadCounts(block, data, counts))
        return COrvandelData::kRefused;

    if (labelled != nullptr) {
        data.doubleGridFlag = block.Int(kDoubleGridFlag);
        if (counts.status == CGeoReference::CornersOnly || counts.status == CGeoReference::CornersAndGrid) {
            data.dimension = 3;
            if (!data.geoReference)
                data.geoReference = std::make_unique<CGeoReference>();
            CGeoReference& geo = *data.geoReference;
            geo.kind = counts.status;
            if (counts.status == CGeoReference::CornersAndGrid) {
                geo.NX = block.Int(kNX);
                geo.NY = block.Int(kNY);
                geo.cellSizeX = block.Float(kCellSizeX);
                geo.cellSizeY = block.Float(kCellSizeY);
            }
            geo.originX = block.Float(kOriginX);
            geo.originY = block.Float(kOriginY);
            for (size_t c = 0; c < geo.corners.size(); ++c) {
                geo.corners[c] = std::make_unique<CGeoCornerPoint>();
                geo.corners[c]->latitude = block.Float(kCorners + 8 * c);
                geo.corners[c]->longitude = block.Float(kCorners + 8 * c + 4);
            }
        }
    }
    const bool withLabels = labelled != nullptr && labelled->labelsAllocated == 1;

    data.lines.resize(static_cast<size_t>(counts.lineCount));
    for (int m = 0; m < counts.lineCount; ++m) {
        COrvandelData::Line& line = data.lines[static_cast<size_t>(m)];
        const int blockNodes = counts.nodeCounts[static_cast<size_t>(m)];
        line.position = block.Float(CBlock::LineEntry(kLinePositions, m));
        line.secondCoordinate = block.Float(CBlock::LineEntry(kLineSecondCoordinates, m));
        if (data.dataType == 3) {
            MatchExistingNodes(block, m, blockNodes, line.nodes);
        } else {
            line.nodes.resize(static_cast<size_t>(blockNodes));
            for (int k = 0; k < blockNodes; ++k) {
                COrvandelData::Node& node = line.nodes[static_cast<size_t>(k)];
                node.x = block.Float(CBlock::NodeEntry(kNodeX, m, k));
                node.elevation = block.Float(CBlock::NodeEntry(kNodeElevations, m, k));
                node.layer = block.Int(CBlock::NodeEntry(kNodeLayers, m, k));
                node.value = block.Float(CBlock::NodeEntry(kNodeValues, m, k));
                node.weight = block.Float(CBlock::NodeEntry(kNodeWeights, m, k));
            }
        }
        if (labelled == nullptr)
            continue;
        if (data.dimension == 3) {
            line.cellI = block.Int(CBlock::LineEntry(kSiteCellI, m));
            line.cellJ = block.Int(CBlock::LineEntry(kSiteCellJ, m));
        }
        if (!withLabels)
            continue;
        CSiteLabel& label = labelled->SiteLabel(m);
        label.m_minimumReliableDepth = block.At<double>(kMinimumReliableDepths + 8 * static_cast<size_t>(m));
        label.m_maximumReliableDepth = block.At<double>(kMaximumReliableDepths + 8 * static_cast<size_t>(m));
        if (data.dimension == 3)
            label.m_lineName = "CMP";
        label.m_x = line.position;
        label.m_y = line.secondCoordinate;
        label.m_layerCount = block.Int(CBlock::LineEntry(kSiteLayerCounts, m));
        std::u16string name;
        block.Text(kSiteNames + 2 * kNameUnits * static_cast<size_t>(m), kNameUnits, name);
        label.m_siteName = Utf16ToUtf8(CutToUtf16Units(std::u16string_view(name), CSiteLabel::kMaxNameUnits));
    }

    if (labelled != nullptr) {
        if (data.dimension == 3) {
            CGeoReference* geo = data.geoReference.get();
            if (geo != nullptr && geo->NX > 0 && geo->NY > 0 && geo->AllocateCells()) {
                for (const COrvandelData::Line& line : data.lines)
                    if (line.cellI >= 0 && line.cellI < geo->cellRowsAllocated && line.cellJ >= 0 &&
                        line.cellJ < geo->cellColumnsAllocated)
                        geo->CellPresent(line.cellI, line.cellJ) = 1;
            }
        } else if (data.dimension == 2) {
            data.dimension = 3;
        }
    }

    data.layerCount = data.nodesPerColumn = counts.nodesPerColumn;
    data.gridColumnCount = data.valueColumnCount = counts.columnCount;
    data.gridNodeElevation.Assign(counts.columnCount, counts.nodesPerColumn);
    data.gridNodeX.Assign(counts.columnCount, counts.nodesPerColumn);
    data.values.Assign(counts.columnCount, counts.nodesPerColumn);
    for (int i = 0; i < counts.columnCount; ++i)
        for (int j = 0; j < counts.nodesPerColumn; ++j) {
            data.gridNodeElevation(i, j) = block.Float(CBlock::GridEntry(kGridElevations, i, j));
            data.gridNodeX(i, j) = block.Float(CBlock::GridEntry(kGridNodeX, i, j));
            data.values(i, j) = block.Float(CBlock::GridEntry(kGridValues, i, j));
        }

    data.flagPoints.resize(static_cast<size_t>(counts.pointCount));
    for (int k = 0; k < counts.pointCount; ++k) {
        CFlagLocation& point = data.flagPoints[static_cast<size_t>(k)];
        point.m_x = block.Float(CBlock::LineEntry(kPointX, k));
        point.m_y = block.Float(CBlock::LineEntry(kPointY, k));
        point.SetValueWord(block.Int(CBlock::LineEntry(kPointWords, k)));
    }

    data.UpdateRanges();

    // Side and trace files go to the current data folder, so a peer's text becomes it only when
    // it names a directory of the user's own.
    if (counts.folderTerminated) {
        std::string text = Utf16ToUtf8(counts.folder);
        if (IsOwnDirectory(text))
            folder = std::move(text);
    }
    // A negative word means no georeference like any value but 2 and 3; it is given back as 0
    // so that it cannot be taken for -1 (nothing mapped) or kRefused.
    return std::max(counts.status, 0);
}

} // namespace

int COrvandelData::ImportSharedBlock(const unsigned char* block, size_t size, std::string& folder)
{
    return ImportBlock(*this, nullptr, block, size, folder);
}

int COrvandelDataN::ImportSharedBlock(const unsigned char* block, size_t size, std::string& folder)
{
    return ImportBlock(*this, this, block, size, folder);
}

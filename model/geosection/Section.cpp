/*
 * Reads and writes the versioned block of a section, holds its cell grid and derives geographic
 * coordinates for its nodes. Store writes the current layout, reserving a table of stream
 * positions near the start and filling it in at the end. Load walks the block strictly in
 * sequence, and tests on the version decide which fields are present, so the order of the reads is
 * the format itself. Both size the grid through SetGridSize, which clamps to the capacity, so
 * SetGridCapacity has to come first. Cells lie column after column with a stride of m_cellRows,
 * which may be larger than m_nz.
 */
#include "model/geosection/Section.h"

#include "foundation/helpers/Language.h"
#include "foundation/helpers/Units.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/TransverseMercator.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <cmath>

namespace
{

// Coordinates at or beyond this magnitude count as absent.
constexpr double kNotSet = 1e7;

// Both limits are excluded, and a NaN fails as well.
bool InRange(double v)
{
    return v > -kNotSet && v < kNotSet;
}

} // namespace

void CSixIntRecord::Store(CArchive& archive) const
{
    for (int32_t v : m_values)
        archive << v;
}

// Reads into a local array, so an exception halfway leaves the old six values together.
void CSixIntRecord::Load(CArchive& archive)
{
    std::array<int32_t, 6> read{};
    for (int32_t& v : read)
        archive >> v;
    m_values = read;
}

void CFourColumnTable::Store(CArchive& archive) const
{
    // The clamped count is both written and used for the loop, so the stored count matches the
    // rows that follow even when m_rowCount is out of range.
    const int32_t count = std::clamp(m_rowCount, 0, kMaxRows);
    archive << m_first << count;
    for (int32_t r = 0; r < count; ++r)
        for (int32_t v : m_rows[r])
            archive << v;
}

void CFourColumnTable::Load(CArchive& archive)
{
    archive >> m_first >> m_rowCount;
    if (m_rowCount > kMaxRows - 1)
        m_rowCount = kMaxRows;
    // A count below one stays as read and leaves the old rows in place; Store writes it as 0.
    if (m_rowCount < 1)
        return;
    for (int32_t r = 0; r < m_rowCount; ++r)
        for (int32_t& v : m_rows[r])
            archive >> v;
}

void CSectionStreamIndex::Store(CArchive& archive) const
{
    for (int32_t v : m_positions)
        archive << v;
}

void CSectionStreamIndex::Load(CArchive& archive)
{
    for (int32_t& v : m_positions)
        archive >> v;
}

// Overwrites, through the raw writer, the bytes that Store reserved through the archive. Both must
// cover the same number of bytes, or the data after the table is damaged.
void CSectionStreamIndex::WriteRaw(CBinaryWriter& file) const
{
    file.WriteArray(m_positions.data(), m_positions.size());
}

CSection::CSection()
{
    m_language = g_language;
}

// The metadata and levee records are copied, not seeded from the profile first: a copy reads
// nothing from the settings.
CSection::CSection(const CSection& other)
    : CModel2D(other), m_metadata(other.m_metadata), m_levee(other.m_levee)
{
    *this = other;
}

// Copies member by member, so a new member has to be added here too or copies will lack it.
CSection& CSection::operator=(const CSection& other)
{
    // Without this test, clearing the geological items below would destroy the items about to be
    // copied.
    if (this == &other)
        return *this;
    CModel2D::operator=(other);
    m_blockVersion = other.m_blockVersion;
    m_lengthUnitCode = other.m_lengthUnitCode;
    m_start = other.m_start;
    m_end = other.m_end;
    m_distanceOffset = other.m_distanceOffset;
    m_sectionLength = other.m_sectionLength;
    m_valueB = other.m_valueB;
    m_nodes = other.m_nodes;
    m_utmInUse = other.m_utmInUse;
    m_utmZone = other.m_utmZone;
    m_extraValue = other.m_extraValue;
    m_valueC = other.m_valueC;
    m_valueD = other.m_valueD;
    m_valueE = other.m_valueE;
    m_fourColumnTable = other.m_fourColumnTable;
    // The items are held by unique_ptr, so each is cloned and the two sections share none.
    m_geologicalItems.clear();
    for (const auto& item : other.m_geologicalItems)
        m_geologicalItems.push_back(std::make_unique<CGeologicalDataInformation>(*item));
    m_sixInts = other.m_sixInts;
    m_sectionText = other.m_sectionText;
    m_horizontalUnit = other.m_horizontalUnit;
    m_verticalUnit = other.m_verticalUnit;
    m_horizontalTitle = other.m_horizontalTitle;
    m_verticalTitle = other.m_verticalTitle;
    m_valueF = other.m_valueF;
    m_valueG = other.m_valueG;
    m_valueH = other.m_valueH;
    m_flags = other.m_flags;
    m_flagSpare = other.m_flagSpare;
    m_logs = other.m_logs;
    m_logSpare = other.m_logSpare;
    m_metadata = other.m_metadata;
    m_levee = other.m_levee;
    m_sectionWidth = other.m_sectionWidth;
    m_gridColumnCapacity = other.m_gridColumnCapacity;
    m_gridRowCapacity = other.m_gridRowCapacity;
    m_columnPositions = other.m_columnPositions;
    m_cells = other.m_cells;
    m_cellColumns = other.m_cellColumns;
    m_cellRows = other.m_cellRows;
    return *this;
}

CSection::~CSection() = default;

void CSection::StoreExtra(CArchive& archive) const
{
    archive << m_extraValue;
}

// The value read goes to m_extraValue; the result merely echoes number.
float CSection::LoadExtra(CArchive& archive, int number)
{
    archive >> m_extraValue;
    return static_cast<float>(number);
}

// Lowers the grid size to the new limits but leaves the cell storage alone, so no values are lost
// here.
void CSection::SetGridCapacity(int columns, int rows)
{
    m_gridColumnCapacity = std::max(columns, 0);
    m_gridRowCapacity = std::max(rows, 0);
    m_nx = std::min(m_nx, m_gridColumnCapacity);
    m_nz = std::min(m_nz, m_gridRowCapacity);
}

// Storage grows and does not shrink: a smaller size just lowers m_nx and m_nz, and the cells
// outside it keep their values for a later enlargement.
void CSection::SetGridSize(int nx, int nz)
{
    m_nx = std::clamp(nx, 0, m_gridColumnCapacity);
    m_nz = std::clamp(nz, 0, m_gridRowCapacity);
    const int columns = std::max(m_cellColumns, m_nx);
    const int rows = std::max(m_cellRows, m_nz);
    if (columns != m_cellColumns || rows != m_cellRows) {
        // New cells hold 1, the same value Cell returns outside the storage.
        std::vector<float> cells(static_cast<size_t>(columns) * rows, 1.0f);
        // More rows change the stride, so columns are moved one at a time: going from 3 to 5 rows,
        // column 1 moves from offset 3 to offset 5.
        for (int i = 0; i < m_cellColumns; ++i)
            std::copy_n(m_cells.begin() + static_cast<size_t>(i) * m_cellRows, m_cellRows,
                        cells.begin() + static_cast<size_t>(i) * rows);
        m_cells = std::move(cells);
        m_cellColumns = columns;
        m_cellRows = rows;
    }
    // One position more than columns, because Store writes m_nx + 1 of them.
    if (m_columnPositions.size() < static_cast<size_t>(m_nx) + 1)
        m_columnPositions.resize(static_cast<size_t>(m_nx) + 1, 0.0f);
}

// Tests against the storage and not against m_nx and m_nz, so a cell outside the current size can
// still be read.
float CSection::Cell(int i, int k) const
{
    if (i < 0 || k < 0 || i >= m_cellColumns || k >= m_cellRows)
        return 1.0f;
    return m_cells[static_cast<size_t>(i) * m_cellRows + k];
}

void CSection::SetCell(int i, int k, float value)
{
    if (i < 0 || k < 0 || i >= m_gridColumnCapacity || k >= m_gridRowCapacity)
        return;
    if (i >= m_cellColumns || k >= m_cellRows) {
        // SetGridSize also changes the grid size, while this call should only enlarge the storage.
        // With a 4 by 4 grid and enough capacity, setting cell (6, 2) allocates seven columns and
        // leaves m_nx at 4.
        const int nx = m_nx, nz = m_nz;
        SetGridSize(std::max(i + 1, m_cellColumns), std::max(k + 1, m_cellRows));
        m_nx = nx;
        m_nz = nz;
    }
    m_cells[static_cast<size_t>(i) * m_cellRows + k] = value;
}

void CSection::Store(CArchive& archive, int nx, int nz)
{
    // Guarantees that the positions and cells written below exist. It also means storing can
    // change the section's own grid size.
    SetGridSize(nx, nz);
    CBinaryWriter& file = archive.Writer();
    archive << static_cast<int32_t>(kVersion);
    CSectionStreamIndex index;
    archive.Flush();
    // Remembers where the table starts. What is written next merely holds the place, as the
    // positions are not known yet.
    const size_t p0 = archive.GetPosition();
    index.Store(archive);

    if (m_meshPresent != 0 && m_meshPresent != 1)
        m_meshPresent = 0;
    archive << m_meshPresent;
    if (m_meshPresent == 1)
        StoreMesh(archive);

    archive << m_valueH << m_valueLocation << m_geologicalItemsPresent;
    if (m_geologicalItemsPresent == 1) {
        // Capped at the limit Load accepts, so a longer list is cut instead of producing a block
        // that cannot be read back. Nodes, flags and logs are treated alike.
        const size_t items = std::min(m_geologicalItems.size(), static_cast<size_t>(kMaxGeologicalItems));
        archive << static_cast<int32_t>(items);
        for (size_t n = 0; n < items; ++n)
            m_geologicalItems[n]->Store(archive);
    }

    archive.Flush();
    // Slot 0 marks where the start point begins.
    index.m_positions[0] = static_cast<int32_t>(archive.GetPosition());
    m_start.Store(archive);
    m_end.Store(archive);
    archive << m_valueB << m_distanceOffset << m_sectionLength;
    const size_t nodes = std::min(m_nodes.size(), static_cast<size_t>(kMaxNodes));
    archive << static_cast<int32_t>(nodes);
    for (size_t n = 0; n < nodes; ++n)
        m_nodes[n].Store(archive);
    archive << m_utmInUse << m_utmZone;
    StoreExtra(archive);

    archive << m_nx << m_nz;
    file.WriteArray(m_columnPositions.data(), static_cast<size_t>(m_nx) + 1);
    archive << m_valueC << m_valueD;
    // Written column by column, as the stride can exceed m_nz and the unused rows must stay out of
    // the file.
    for (int i = 0; i < m_nx; ++i)
        file.WriteArray(m_cells.data() + static_cast<size_t>(i) * m_cellRows, static_cast<size_t>(m_nz));

    archive << m_lengthUnitCode;
    m_sixInts.Store(archive);
    archive << m_valueE << m_valueF << m_valueG;
    m_fourColumnTable.Store(archive);

    archive.Flush();
    index.m_positions[3] = static_cast<int32_t>(archive.GetPosition());
    // The metadata receives the whole table, so this has to come before the table is written back.
    m_metadata.Store(archive, std::span<int32_t, 20>(index.m_positions));
    m_levee.Store(archive);

    const size_t flags = std::min(m_flags.size(), static_cast<size_t>(kMaxFlags));
    archive << static_cast<int32_t>(flags) << m_flagSpare;
    for (size_t n = 0; n < flags; ++n)
        m_flags[n].Store(archive);
    const size_t logs = std::min(m_logs.size(), static_cast<size_t>(kMaxLogs));
    archive << static_cast<int32_t>(logs) << m_logSpare;
    for (size_t n = 0; n < logs; ++n)
        m_logs[n].Store(archive);

    archive.Flush();
    // After the table is rewritten, the writer returns here; otherwise whatever follows the block
    // would overwrite it.
    const size_t end = archive.GetPosition();
    file.Seek(p0);
    index.WriteRaw(file);
    file.Seek(end);
}

void CSection::ReadGrid(CArchive& archive, int version)
{
    // A negative count is taken as zero, which also keeps the conversions to unsigned below from
    // becoming huge.
    const int32_t storedNx = std::max(archive.Get<int32_t>(), 0);
    const int32_t storedNz = std::max(archive.Get<int32_t>(), 0);
    // A grid stored larger than the capacity is read whole and kept within it, so the rest of
    // the block is read from its place. The grid is sized only once the data are known to hold
    // it, so a damaged count costs nothing.
    const size_t positions = static_cast<size_t>(storedNx) + (version > 6 ? 1 : 0);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow.
    if (positions > archive.Reader().Remaining() / 4)
        throw CArchiveException("column positions beyond the data");
    std::vector<float> read(positions);
    archive.Read(read.data(), positions * 4);
    if (version > 6)
        archive >> m_valueC;
    archive >> m_valueD;
    // Multiplied in 64 bits: 70000 by 70000 is 4.9e9, beyond a 32-bit integer.
    const uint64_t cells = static_cast<uint64_t>(storedNx) * static_cast<uint64_t>(storedNz);
    if (cells > archive.Reader().Remaining() / 4)
        throw CArchiveException("cells beyond the data");
    SetGridSize(storedNx, storedNz);
    // Up to version 6 there is one position per column, later one more. With 10 columns stored and
    // a capacity of 8, version 7 keeps 9 of its 11 positions and version 6 keeps 8 of its 10.
    const size_t kept = std::min(positions, static_cast<size_t>(m_nx) + (version > 6 ? 1 : 0));
    std::copy_n(read.begin(), kept, m_columnPositions.begin());
    if (cells == 0)
        return;
    std::vector<float> column(static_cast<size_t>(storedNz));
    // Columns past the capacity are read and dropped, because the fields after the grid start
    // behind them.
    for (int32_t i = 0; i < storedNx; ++i) {
        archive.Read(column.data(), column.size() * 4);
        if (i < m_nx)
            std::copy_n(column.begin(), m_nz, m_cells.begin() + static_cast<size_t>(i) * m_cellRows);
    }
}

// A damaged part read through ReadCount or ReadGrid ends in an exception, a bad flag or log count
// in false. In either case what was read before it stays in the section, so the caller should not
// use it as a complete one.
bool CSection::Load(CArchive& archive)
{
    const int v = archive.Get<int32_t>();
    m_blockVersion = v;
    // A newer version only warns; the block is then read by the rules of the current one.
    if (v > kVersion)
        UI().Message(Sprintf("Caution : Section  version is inappropriate (%d/%d)!", v, kVersion));
    if (v >= 30) {
        // Read to move past it. Loading is sequential and does not use the positions.
        CSectionStreamIndex index;
        index.Load(archive);
    }
    if (v > 20) {
        archive >> m_meshPresent;
        if (m_meshPresent == 1 && v > 25)
            LoadMesh(archive);
        if (m_meshPresent != 0 && m_meshPresent != 1)
            m_meshPresent = 0;
    }
    if (v > 21)
        archive >> m_valueH;
    if (v > 3) {
        if (v > 17)
            archive >> m_valueLocation;
        archive >> m_geologicalItemsPresent;
        if (m_geologicalItemsPresent == 1) {
            const int32_t count = archive.ReadCount(kMaxGeologicalItems, 4, "geological item count");
            // Collected aside, so the old items survive if one of the new ones fails to load.
            std::vector<std::unique_ptr<CGeologicalDataInformation>> items;
            for (int32_t n = 0; n < count; ++n) {
                auto item = std::make_unique<CGeologicalDataInformation>();
                item->Load(archive);
                items.push_back(std::move(item));
            }
            m_geologicalItems = std::move(items);
        }
    }
    // The start, the end and the nodes must all be loaded with the same flag, since it tells how
    // their coordinates are stored.
    const int xyAsFloat = v < 23 ? 1 : 0;
    m_start.Load(archive, v, xyAsFloat);
    m_end.Load(archive, v, xyAsFloat);
    archive >> m_valueB >> m_distanceOffset;
    if (v > 19) {
        archive >> m_sectionLength;
    } else {
        // Before version 20 no length is stored, so the straight distance between the ends is
        // used: from (0, 0) to (300, 400) it is 500.
        const float dx = static_cast<float>(m_end.m_x - m_start.m_x);
        const float dy = static_cast<float>(m_end.m_y - m_start.m_y);
        m_sectionLength = std::sqrt(dx * dx + dy * dy);
    }
    if (v > 2) {
        const int32_t count = archive.ReadCount(kMaxNodes, 8, "node count");
        std::vector<CNodeLocation> nodes(static_cast<size_t>(count));
        for (CNodeLocation& node : nodes)
            node.Load(archive, v, xyAsFloat);
        m_nodes = std::move(nodes);
    }
    if (v > 10)
        archive >> m_utmInUse >> m_utmZone;
    else
        m_utmInUse = 1;
    if (v > 0)
        LoadExtra(archive, 0);
    if (v > 1)
        ReadGrid(archive, v);
    if (v > 4)
        archive >> m_lengthUnitCode;
    else
        m_lengthUnitCode = 1;
    // Has to wait until the UTM fields, the nodes and the length unit are known, as it uses all of
    // them.
    UpdateNodeLatLon();
    if (v > 5) {
        m_sixInts.Load(archive);
    } else {
        // Older blocks lack this record: the first value is kept and the other five take fixed
        // defaults.
        const int32_t first = m_sixInts.m_values[0];
        m_sixInts.m_values = {first, 0, 25, 100, 1, 10};
    }
    if (v > 7)
        archive >> m_valueE;
    if (v > 18)
        archive >> m_valueF >> m_valueG;
    if (v > 8)
        m_fourColumnTable.Load(archive);
    else
        m_fourColumnTable.m_rowCount = 0;
    if (v > 9) {
        m_metadata.Load(archive, v);
        m_levee.Load(archive);
    }
    if (v > 13) {
        const int32_t count = archive.Get<int32_t>();
        archive >> m_flagSpare;
        // Checked before the vector is sized, so a damaged count allocates nothing. Returning here
        // leaves the logs unread and m_blockVersion at the stored version.
        if (count < 0 || count > kMaxFlags) {
            m_flags.clear();
            return false;
        }
        std::vector<CFlag> flags(static_cast<size_t>(count));
        for (CFlag& flag : flags)
            flag.Load(archive, v);
        m_flags = std::move(flags);
    }
    if (v > 11) {
        const int32_t count = archive.Get<int32_t>();
        archive >> m_logSpare;
        if (count < 0 || count > kMaxLogs) {
            m_logs.clear();
            return false;
        }
        std::vector<CLog> logs(static_cast<size_t>(count));
        for (CLog& log : logs)
            log.Load(archive, v);
        m_logs = std::move(logs);
    }
    // The section now has the form Store writes, whatever version it came from.
    m_blockVersion = kVersion;
    return true;
}

// Returns how many points were converted, adding up the results for both ends and one for each
// node.
int CSection::UpdateNodeLatLon()
{
    const int feet = m_lengthUnitCode == 2 ? 1 : 0;
    int converted = m_start.UtmToLatLon(m_utmInUse, 0, m_utmZone, feet);
    converted += m_end.UtmToLatLon(m_utmInUse, 0, m_utmZone, feet);
    for (CNodeLocation& node : m_nodes) {
        // A node without an easting or northing takes its plain x or y instead. This happens even
        // when UTM is not in use.
        if (!InRange(node.m_easting))
            node.m_easting = node.m_x;
        if (!InRange(node.m_northing))
            node.m_northing = node.m_y;
        if (m_utmInUse == 0)
            continue;
        // A valid zone of the section overrides the node's own; otherwise the node's zone is kept
        // and must itself be valid.
        if (IsUtmZone(m_utmZone))
            node.m_zone = m_utmZone;
        // A node that cannot be converted keeps its former latitude and longitude and is not
        // counted.
        if (!IsUtmZone(node.m_zone) || !InRange(node.m_easting) || !InRange(node.m_northing))
            continue;
        const double northing = node.m_northing < 0.0 ? node.m_northing - 10000000.0 : node.m_northing;
        double latitude = 0.0, longitude = 0.0;
        // Removes the UTM false easting of 500000 and the scale factor 0.9996 before the inverse
        // projection; an easting of 500000 becomes 0, which is on the central meridian.
        TransverseMercatorToGeographic((node.m_easting - 500000.0) / 0.9996, northing / 0.9996,
                                       UtmCentralMeridian(node.m_zone), latitude, longitude);
        // The projection returns radians, while the nodes hold degrees.
        node.m_latitude = latitude * kDegreesPerRadian;
        node.m_longitude = longitude * kDegreesPerRadian;
        ++converted;
    }
    return converted;
}

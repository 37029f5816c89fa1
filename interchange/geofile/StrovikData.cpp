/*
 * Turns .geo bytes into the sections of a data set and back. Allocate creates the slots and has to
 * come before a read, since the capacities it sets decide which grids and how many sections are
 * taken. ReadGeoFile gathers records, blocks and trailer in local copies, mostly through
 * ReadRecord, and changes the slots only after the whole read has succeeded. WriteGeoStream sends
 * the held sections through StoreRecord, whose field order must match what ReadRecord expects at
 * the written version. A slot is a CSection and a SectionSettings at the same index, and one
 * record fills both.
 */
#include "interchange/geofile/StrovikData.h"

#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <limits>

namespace
{

void ReadFloats(CArchive& archive, std::vector<float>& values, size_t count)
{
    // Dividing what is left, rather than multiplying the count, cannot overflow. With 10 bytes
    // left two floats pass and three throw, before any memory is taken for them.
    if (count > archive.Reader().Remaining() / 4)
        throw CArchiveException("grid beyond the data");
    values.assign(count, 0.0f);
    archive.Read(values.data(), count * 4);
}

// `count` values from `from` on in one write; entries the table does not hold are 0.
void WriteFloats(CArchive& archive, const std::vector<float>& values, size_t from, size_t count)
{
    // The test of `from` comes first because the subtraction is unsigned and would wrap for a
    // start past the end. A table of 10 with from 8 and count 5 gives held = 2, then three zeros
    // follow.
    const size_t held = from < values.size() ? std::min(count, values.size() - from) : 0;
    if (held > 0)
        archive.Write(values.data() + from, held * sizeof(float));
    for (size_t n = held; n < count; ++n)
        archive << 0.0f;
}

// False, with the message, when the grid is beyond the capacity.
bool GridFits(int32_t nx, int32_t nz, int columns, int rows)
{
    // A grid equal to the capacity fits. Columns are tested first, so a grid too large both ways
    // gives one message. Negative sizes pass here and are refused by ReadRecord.
    if (nx > columns) {
        UI().Message(Sprintf("Number of horizontal cell(%d) is larger than dimension size(%d). \n\nIncrease "
                             "dimension size.",
                             nx, columns));
        return false;
    }
    if (nz > rows) {
        UI().Message(Sprintf("Number of vertical cell(%d) is larger than dimension size(%d). \n\nIncrease "
                             "dimension size.",
                             nz, rows));
        return false;
    }
    return true;
}

// The presets are inverted, maximum below minimum, so that the first ordinary node sets both ends:
// a single node at x = 250 makes both x values 250.
struct Ranges {
    float xMaximum = -1.0e6f, xMinimum = 1.0e6f, zMaximum = -10000.0f, zMinimum = 10000.0f;
};

// One settings record into a section and its settings; false when its grid is beyond the
// capacity (with the message). Throws CArchiveException on damaged data.
bool ReadRecord(CArchive& ar, int version, CSection& section, CStrovikData::SectionSettings& st, int columns,
                int rows, Ranges& ranges)
{
    using D = CStrovikData;
    // The value location is needed further down, where it decides how many values follow the node
    // grid.
    section.m_valueLocation = ar.Get<int32_t>();
    const int32_t nx = ar.Get<int32_t>();
    const int32_t nz = ar.Get<int32_t>();
    if (!GridFits(nx, nz, columns, rows))
        return false;
    // Tested after GridFits, so an oversized grid ends as kGridTooLarge with its message, while a
    // negative one throws and ends as kNotRead without one.
    if (nx < 0 || nz < 0)
        throw CArchiveException("negative grid size");
    st.nx = nx;
    st.nz = nz;
    // Nodes number one more than cells each way: nx = 3 and nz = 2 give 4 column lines of 3 nodes.
    const size_t lines = static_cast<size_t>(nx) + 1, perLine = static_cast<size_t>(nz) + 1;
    // Checks x and z together before the tables are sized, so a damaged size cannot claim memory
    // the data does not back. For 4 lines of 3 nodes that is 24 floats, 96 bytes.
    if (2 * lines * perLine > ar.Reader().Remaining() / 4)
        throw CArchiveException("node grid beyond the data");
    st.nodeX.assign(lines * perLine, 0.0f);
    st.nodeZ.assign(lines * perLine, 0.0f);
    std::vector<float> line;
    // The file alternates by column line: all x of line j, then all z of line j. The two tables in
    // memory are separate, so each half goes to its own table at j * perLine.
    for (size_t j = 0; j < lines; ++j) {
        ReadFloats(ar, line, perLine);
        std::copy(line.begin(), line.end(), st.nodeX.begin() + j * perLine);
        ReadFloats(ar, line, perLine);
        std::copy(line.begin(), line.end(), st.nodeZ.begin() + j * perLine);
    }
    ReadFloats(ar, st.values, st.ValueCount(section.m_valueLocation));
    for (size_t n = 0; n < st.nodeX.size(); ++n) {
        if (st.nodeX[n] > ranges.xMaximum)
            ranges.xMaximum = st.nodeX[n];
        if (st.nodeX[n] < ranges.xMinimum)
            ranges.xMinimum = st.nodeX[n];
        if (st.nodeZ[n] > ranges.zMaximum)
            ranges.zMaximum = st.nodeZ[n];
        if (st.nodeZ[n] < ranges.zMinimum)
            ranges.zMinimum = st.nodeZ[n];
    }
    // The width is measured along row 0, from the first column line to the last. With nx = 3 and
    // nz = 2 it is nodeX[9] - nodeX[0].
    section.m_sectionWidth = st.nodeX[static_cast<size_t>(nx) * perLine] - st.nodeX[0];

    ar >> st.valueMaximum >> st.valueMinimum;
    for (int n = 0; n < 5; ++n)
        ar >> st.settings[n];
    // A stored 0 is taken as -1, the preset of this setting, so a 0 does not survive writing and
    // reading again.
    if (st.settings[3] == 0)
        st.settings[3] = -1;
    // The entry size is 4 bytes, the value alone, because a level has no colour before version 15;
    // a larger size could refuse valid older files.
    const int32_t levels = ar.ReadCount(D::kMaxLevels, 4, "level count");
    st.levels.assign(static_cast<size_t>(levels), D::Level{});
    for (D::Level& level : st.levels) {
        ar >> level.value;
        if (version >= 15)
            ar >> level.colour;
    }
    // A field that the file's version lacks is skipped, not reset. The targets are copies of the
    // data set's own slot, so the slot's earlier value stays.
    if (version >= 18)
        ar >> st.settings[5];
    ar >> st.settings[6] >> st.settings[7] >> st.settings[8];
    ar >> st.axis1Minimum >> st.axis1Maximum >> st.axis1Tick;
    // Before version 17 the two plot values are not stored and take over the limits of axis 1 just
    // read.
    if (version >= 17) {
        ar >> st.settings[9] >> st.plotValue1 >> st.plotValue2;
    } else {
        st.settings[9] = 0;
        st.plotValue1 = st.axis1Minimum;
        st.plotValue2 = st.axis1Maximum;
    }
    ar >> st.axis1User >> st.axis2Minimum >> st.axis2Maximum >> st.axis2Tick >> st.axis2User;
    if (version >= 14)
        ar >> section.m_horizontalUnit >> section.m_verticalUnit;
    if (version >= 16)
        ar >> section.m_horizontalTitle >> section.m_verticalTitle >> st.settings[10];

    ar >> st.pointListPresent;
    // The count and the points are in the file only when the flag is exactly 1. With another value
    // the points already in the settings stay.
    if (st.pointListPresent == 1) {
        const int32_t count = ar.ReadCount(D::kMaxPoints, 8, "point count");
        st.points.assign(static_cast<size_t>(count), {});
        for (auto& p : st.points)
            ar >> p[0] >> p[1];
    }

    // Markers beyond the capacity are read and dropped.
    const int32_t markers = ar.Get<int32_t>();
    ar >> st.markerSpare;
    // A marker is eight 4-byte fields, hence 32 bytes. The count is held only against the data
    // left, not against kMaxMarkers, because surplus markers must still be read for the polylines
    // to start at the right place.
    if (markers < 0 || static_cast<size_t>(markers) > ar.Reader().Remaining() / 32)
        throw CArchiveException("marker count");
    std::vector<D::Marker> kept;
    for (int32_t n = 0; n < markers; ++n) {
        D::Marker m;
        ar >> m.a >> m.b >> m.c >> m.d >> m.e >> m.f >> m.g >> m.h;
        if (n < D::kMaxMarkers)
            kept.push_back(m);
    }
    st.markers = std::move(kept);

    // Version 19 has read the section blocks already: the inline entries fill the flags and logs
    // those brought, whose other fields (elevation, latitude, soil layers, ...) stay.
    const bool blocksRead = version == 19;
    // The order is uneven: the flag spare comes before the flag count, the log spare after the log
    // count. StoreRecord writes the same order.
    ar >> section.m_flagSpare;
    const int32_t flags = ar.ReadCount(CSection::kMaxFlags, 9, "inline flag count");
    // A count of 0 leaves the section's flags alone. That matters for files written here, whose
    // records hold 0 while the flags come with the section block.
    if (flags > 0) {
        std::vector<CFlag> read = blocksRead ? section.m_flags : std::vector<CFlag>{};
        // Entries pair up by index with those of the block. If a version 19 block brought 5 flags
        // and the record has 3, the last two are cut; if it has 7, two start from the presets.
        read.resize(static_cast<size_t>(flags));
        for (CFlag& flag : read) {
            ar >> flag.m_text >> flag.m_distance >> flag.m_poleLength;
        }
        section.m_flags = std::move(read);
    }
    const int32_t logs = ar.ReadCount(CSection::kMaxLogs, 4, "inline log count");
    ar >> section.m_logSpare;
    if (logs > 0) {
        std::vector<CLog> read = blocksRead ? section.m_logs : std::vector<CLog>{};
        read.resize(static_cast<size_t>(logs));
        for (CLog& log : read) {
            ar >> log.m_text >> log.m_name;
            const int32_t samples = ar.Get<int32_t>();
            ar >> log.m_curveStyle >> log.m_distance >> log.m_elevationFloat >> log.m_poleLength;
            // Tested before the samples are allocated. A sample takes 8 bytes, depth and value, so
            // 80 bytes left allow at most 10.
            if (samples < 0 || samples > CLog::kMaxSamples ||
                static_cast<size_t>(samples) > ar.Reader().Remaining() / 8)
                throw CArchiveException("inline log sample count");
            log.m_samples.assign(static_cast<size_t>(samples), CLogSample{});
            for (CLogSample& s : log.m_samples)
                ar >> s.depth >> s.value;
            ar >> log.m_soilColumnShown >> log.m_soilColumnWidth >> log.m_curveWidth >> log.m_labelFontHeight;
            ar >> log.m_valueMinimum >> log.m_valueMaximum >> log.m_valueTick >> log.m_depthTick;
            // The inline form has no such field in the file, so it is set here once the samples
            // are in.
            log.m_samplesPresent = 1;
        }
        section.m_logs = std::move(read);
    }

    // 24 bytes is a polyline without points: its point count and five attributes of 4 bytes each.
    // The points are checked separately, at 8 bytes each.
    const int32_t polylines = ar.ReadCount(D::kMaxPolylines, 24, "polyline count");
    ar >> st.polylineSpare;
    st.polylines.assign(static_cast<size_t>(polylines), {});
    for (D::Polyline& p : st.polylines) {
        const int32_t points = ar.Get<int32_t>();
        for (int32_t& a : p.attributes)
            ar >> a;
        if (points < 0 || points > D::kMaxPolylinePoints ||
            static_cast<size_t>(points) > ar.Reader().Remaining() / 8)
            throw CArchiveException("polyline point count");
        p.points.assign(static_cast<size_t>(points), {});
        for (auto& xz : p.points)
            ar >> xz[0] >> xz[1];
    }

    // 17 bytes is the least a label takes: four 4-byte fields and at least one byte for the text.
    const int32_t labels = ar.ReadCount(D::kMaxLabels, 17, "label count");
    ar >> st.labelSpare;
    st.labels.assign(static_cast<size_t>(labels), {});
    for (D::Label& label : st.labels)
        ar >> label.x >> label.z >> label.height >> label.on >> label.text;

    // Without the Unicode flag these three are 8-bit text; the archive's string form tells the two
    // apart by itself and reads 8-bit text as the Japanese code page.
    ar >> section.m_sectionText >> section.m_legendUnit >> section.m_legendTitle;
    ar >> st.perSectionNumber >> st.levelColoursPresent;
    // When present, the table has its full size of 37 rows by 6 values, 222 integers, however many
    // levels the section holds.
    if (st.levelColoursPresent == 1)
        for (auto& row : st.levelColours)
            for (int32_t& v : row)
                ar >> v;
    return true;
}

} // namespace

// The values go into a local vector first, so m_values is replaced only after the read has
// succeeded; m_first has changed by then. The count has no limit of its own apart from the data
// left.
void CIntList::Load(CArchive& archive)
{
    archive >> m_first;
    const int32_t count = archive.ReadCount(std::numeric_limits<int32_t>::max(), 4, "integer list count");
    std::vector<int32_t> values(static_cast<size_t>(count));
    archive.Read(values.data(), values.size() * 4);
    m_values = std::move(values);
}

// A new section starts with twenty levels of value 0 and colour 0. ReadRecord replaces the list by
// the file's own, and SetDefaults brings the twenty back.
CStrovikData::SectionSettings::SectionSettings() : levels(20) {}

// Location 0 means cells, any other value nodes. For nx = 3 and nz = 2 that is 6 or 12 values.
// Negative sizes count as 0, which still leaves one node.
size_t CStrovikData::SectionSettings::ValueCount(int valueLocation) const
{
    const size_t x = static_cast<size_t>(std::max(nx, 0)), z = static_cast<size_t>(std::max(nz, 0));
    return valueLocation == 0 ? x * z : (x + 1) * (z + 1);
}

// Copies the overlap of the old and new grid by column and row, since a change of nz moves the
// entries of every column line but the first. The value location must be the one the values are
// laid out for now, because it also gives their old line length.
void CStrovikData::SectionSettings::SetGridSize(int columns, int rows, int valueLocation)
{
    auto reshape = [](std::vector<float>& table, size_t oldRows, size_t newCols, size_t newRows) {
        std::vector<float> out(newCols * newRows, 0.0f);
        // The old column count comes from the table's size, so an empty table yields 0 columns and
        // ends up all zeros. Cell values with nz = 0 have no rows, which the test keeps out of the
        // division.
        const size_t oldCols = oldRows == 0 ? 0 : table.size() / oldRows;
        for (size_t j = 0; j < std::min(oldCols, newCols); ++j)
            for (size_t k = 0; k < std::min(oldRows, newRows); ++k)
                out[j * newRows + k] = table[j * oldRows + k];
        table = std::move(out);
    };
    // The old line lengths must be taken before nz is overwritten below; afterwards the old layout
    // could no longer be worked out.
    const size_t oldPerLine = static_cast<size_t>(nz) + 1;
    const size_t oldValueRows = valueLocation == 0 ? static_cast<size_t>(nz) : oldPerLine;
    nx = std::max(columns, 0);
    nz = std::max(rows, 0);
    reshape(nodeX, oldPerLine, static_cast<size_t>(nx) + 1, static_cast<size_t>(nz) + 1);
    reshape(nodeZ, oldPerLine, static_cast<size_t>(nx) + 1, static_cast<size_t>(nz) + 1);
    if (valueLocation == 0)
        reshape(values, oldValueRows, static_cast<size_t>(nx), static_cast<size_t>(nz));
    else
        reshape(values, oldValueRows, static_cast<size_t>(nx) + 1, static_cast<size_t>(nz) + 1);
}

// Replaces every slot, so references from Section() or Settings() taken earlier are no longer
// valid. Negative capacities become 0. The section count and the trailer's values are not touched;
// SetDefaults resets the count.
void CStrovikData::Allocate(int columns, int rows, int sections)
{
    m_columnCapacity = std::max(columns, 0);
    m_rowCapacity = std::max(rows, 0);
    m_sectionCapacity = std::max(sections, 0);
    m_sections.clear();
    m_settings.assign(static_cast<size_t>(m_sectionCapacity), SectionSettings{});
    // A new section seeds its metadata from the profile, some thirty reads: the sections are
    // copies of one, which read nothing and save what a new section's block would.
    CSection fresh;
    // The template is only there to be copied, so it must not save its metadata when it goes out
    // of scope. The copies in the slots are set to save again one by one.
    fresh.m_metadata.DropWithoutSaving();
    for (int s = 0; s < m_sectionCapacity; ++s) {
        auto section = std::make_unique<CSection>(fresh);
        section->m_metadata.SaveWhenDropped();
        section->SetGridCapacity(m_columnCapacity, m_rowCapacity);
        section->SetGridSize(0, 0);
        section->m_valueC = 0;
        section->m_valueD = 0;
        m_sections.push_back(std::move(section));
    }
}

// Starts each section from fresh settings and carries over only the grid: nx, nz and the three
// tables. They have to move together, because the index of an entry depends on nz. Sections from n
// on keep what they hold.
void CStrovikData::SetDefaults(int n)
{
    n = std::clamp(n, 0, m_sectionCapacity);
    for (int s = 0; s < n; ++s) {
        SectionSettings defaults;
        defaults.nx = m_settings[s].nx;
        defaults.nz = m_settings[s].nz;
        defaults.nodeX = std::move(m_settings[s].nodeX);
        defaults.nodeZ = std::move(m_settings[s].nodeZ);
        defaults.values = std::move(m_settings[s].values);
        // Taken from the member rather than the struct's preset, so a different default minimum
        // has to be set before this call.
        defaults.valueMinimum = m_defaultValueMinimum;
        m_settings[s] = std::move(defaults);
        CSection& section = *m_sections[s];
        section.m_valueLocation = 0;
        // Units are in files from version 14 and titles from 16. After a read of an older file
        // these presets are therefore what the section shows.
        section.m_horizontalUnit = "(m)";
        section.m_verticalUnit = "(m)";
        section.m_horizontalTitle = "距　離　程";
        section.m_verticalTitle = "標　高";
        section.m_sectionText.clear();
        section.m_legendUnit = "()";
        section.m_legendTitle = "Legend";
        section.m_flagSpare = -1;
        section.m_logSpare = -1;
        section.m_flags.clear();
        section.m_logs.clear();
    }
    m_valueA = 10.0f;
    m_valueB = 1.0f;
    m_valueC = -1;
    m_valueE = 1;
    m_valueF = 1;
    m_valueI = 1;
    // Reset whatever n is. ReadGeoFile adds to the count instead of setting it, so this is what
    // lets a new data set start counting from 0.
    m_sectionCount = 0;
    m_currentSection = 0;
}

// Writes the fields in the order ReadRecord takes them with all its version tests up to 22 met. A
// new field needs a higher kWriteVersion and a matching test in ReadRecord, or everything after it
// is read from the wrong place.
void CStrovikData::StoreRecord(CArchive& ar, int s)
{
    CSection& section = *m_sections[s];
    SectionSettings& st = m_settings[s];
    const int32_t nx = std::clamp(st.nx, 0, m_columnCapacity);
    const int32_t nz = std::clamp(st.nz, 0, m_rowCapacity);
    ar << section.m_valueLocation << nx << nz;
    const size_t perLine = static_cast<size_t>(nz) + 1;
    for (size_t j = 0; j <= static_cast<size_t>(nx); ++j) {
        // WriteFloats fills up with zeros what a table lacks, so the record always has as many
        // floats as the sizes in front of it announce.
        WriteFloats(ar, st.nodeX, j * perLine, perLine);
        WriteFloats(ar, st.nodeZ, j * perLine, perLine);
    }
    // Gives the same number as ValueCount, but from the limited sizes written above, which are the
    // ones the reader will use.
    const size_t valueRows = section.m_valueLocation == 0 ? static_cast<size_t>(nz) : perLine;
    const size_t valueColumns = section.m_valueLocation == 0 ? static_cast<size_t>(nx) : nx + size_t(1);
    WriteFloats(ar, st.values, 0, valueColumns * valueRows);
    ar << st.valueMaximum << st.valueMinimum;
    for (int n = 0; n < 5; ++n)
        ar << st.settings[n];
    // This and the other lists are cut to their limits, since ReadRecord does not take longer
    // ones; a polyline of more than 500 points, for one, would make it refuse the file.
    const size_t levels = std::min(st.levels.size(), static_cast<size_t>(kMaxLevels));
    ar << static_cast<int32_t>(levels);
    for (size_t n = 0; n < levels; ++n)
        ar << st.levels[n].value << st.levels[n].colour;
    ar << st.settings[5] << st.settings[6] << st.settings[7] << st.settings[8];
    ar << st.axis1Minimum << st.axis1Maximum << st.axis1Tick << st.settings[9] << st.plotValue1
       << st.plotValue2;
    ar << st.axis1User << st.axis2Minimum << st.axis2Maximum << st.axis2Tick << st.axis2User;
    ar << section.m_horizontalUnit << section.m_verticalUnit << section.m_horizontalTitle
       << section.m_verticalTitle << st.settings[10];
    ar << st.pointListPresent;
    // The count may be written only with the flag at 1, as the reader looks for it only then.
    if (st.pointListPresent == 1) {
        const size_t points = std::min(st.points.size(), static_cast<size_t>(kMaxPoints));
        ar << static_cast<int32_t>(points);
        for (size_t n = 0; n < points; ++n)
            ar << st.points[n][0] << st.points[n][1];
    }
    const size_t markers = std::min(st.markers.size(), static_cast<size_t>(kMaxMarkers));
    ar << static_cast<int32_t>(markers) << st.markerSpare;
    for (size_t n = 0; n < markers; ++n) {
        const Marker& m = st.markers[n];
        ar << m.a << m.b << m.c << m.d << m.e << m.f << m.g << m.h;
    }
    // Flags and logs travel in the section block.
    ar << section.m_flagSpare << int32_t{0} << int32_t{0} << section.m_logSpare;
    const size_t polylines = std::min(st.polylines.size(), static_cast<size_t>(kMaxPolylines));
    ar << static_cast<int32_t>(polylines) << st.polylineSpare;
    for (size_t n = 0; n < polylines; ++n) {
        const Polyline& p = st.polylines[n];
        const size_t points = std::min(p.points.size(), static_cast<size_t>(kMaxPolylinePoints));
        ar << static_cast<int32_t>(points);
        for (int32_t a : p.attributes)
            ar << a;
        for (size_t k = 0; k < points; ++k)
            ar << p.points[k][0] << p.points[k][1];
    }
    const size_t labels = std::min(st.labels.size(), static_cast<size_t>(kMaxLabels));
    ar << static_cast<int32_t>(labels) << st.labelSpare;
    for (size_t n = 0; n < labels; ++n) {
        const Label& l = st.labels[n];
        ar << l.x << l.z << l.height << l.on << l.text;
    }
    ar << section.m_sectionText << section.m_legendUnit << section.m_legendTitle;
    ar << st.perSectionNumber << st.levelColoursPresent;
    if (st.levelColoursPresent == 1)
        for (const auto& row : st.levelColours)
            for (int32_t v : row)
                ar << v;
}

void CStrovikData::WriteGeoStream(CArchive& ar)
{
    // Sections are written from slot 0 on, no more than there are slots and no more than 100, the
    // number a read takes from one file.
    const int32_t count = std::clamp(m_sectionCount, 0, std::min(m_sectionCapacity, kMaxFileSections));
    // Version 22 has the Unicode flag but not yet the integer list, so the count is the last item
    // of the header.
    ar << static_cast<int32_t>(kWriteVersion) << m_unicodeTexts << count;
    for (int s = 0; s < count; ++s)
        StoreRecord(ar, s);
    ar << m_currentSection << m_valueA << m_valueB << m_valueC << m_valueD << m_valueE << m_valueF;
    // The file has room for exactly 10 switches, whatever the section count. With 4 slots, the
    // last six are written as 1, the preset.
    for (int s = 0; s < kSwitchesInFile; ++s)
        ar << (s < m_sectionCapacity ? m_settings[s].sectionSwitch : int32_t{1});
    ar << m_valueG << m_valueH << m_valueI << m_language;
    // The blocks come after the trailer, where a read from version 20 on looks for them.
    for (int s = 0; s < count; ++s)
        m_sections[s]->Store(ar, m_sections[s]->m_nx, m_sections[s]->m_nz);
    // WriteGeoFile saves the writer right after this returns, so the archive has to hand over its
    // remaining bytes here.
    ar.Flush();
}

// The stream is built completely in memory first; the path is touched only by the last step.
bool CStrovikData::WriteGeoFile(const std::string& path)
{
    CBinaryWriter file;
    CArchive ar(file);
    WriteGeoStream(ar);
    return file.SaveToFile(path);
}

int CStrovikData::ReadGeoFile(const std::string& path, int start, std::span<float> xMaximum,
                              std::span<float> xMinimum, std::span<float> zMaximum, std::span<float> zMinimum,
                              FileReadResult* why)
{
    CBinaryReader file;
    FileReadResult reason{};
    // kMaxFileSections sections of kMaxLevels levels, kMaxMarkers markers and kMaxPolylines lines:
    // some megabytes at most. Unless the caller words it all, a file too large for memory or the
    // format is told before the caller's own word that it could not be opened; what is no file is
    // only the caller's.
    if (!file.LoadFile(path, size_t(64) << 20, &reason)) {
        // `why` is set only when loading fails. After a successful load it keeps its old value,
        // even if the bytes then turn out to be damaged.
        if (why)
            *why = reason;
        else if (reason != FileReadResult::NotAFile)
            TellFileReadProblem(path, reason);
        return kCannotOpen;
    }
    return ReadGeoFile(file, start, xMaximum, xMinimum, zMaximum, zMinimum);
}

int CStrovikData::ReadGeoFile(CBinaryReader& file, int start, std::span<float> xMaximum,
                              std::span<float> xMinimum, std::span<float> zMaximum, std::span<float> zMinimum)
{
    // A start equal to the capacity is allowed: no section is kept, but the file is still read
    // through and its trailer values are taken.
    if (start < 0 || start > m_sectionCapacity)
        return kNotRead;
    CArchive ar(file);
    // Everything is read into copies, each made when the read reaches its section: the data set
    // changes only once the whole file has been read, and a file refused early costs little.
    // Copies and the scratch section save no metadata defaults when dropped, so a refused file
    // leaves those defaults as they were.
    std::vector<std::unique_ptr<CSection>> sections;
    std::vector<std::unique_ptr<SectionSettings>> settings;
    std::unique_ptr<CSection> scratch;
    std::vector<Ranges> ranges;
    // The initial values are what older files end up with: valueI stays 1 below version 12 and the
    // language 0 below version 13.
    int32_t unicode = 0, stored = 0, kept = 0, language = 0;
    int32_t current = 0, c = 0, d = 0, e = 0, f = 0, g = 0, h = 0, valueI = 1;
    float a = 0.0f, b = 0.0f;
    std::array<int32_t, kSwitchesInFile> switches{};
    try {
        const int32_t version = ar.Get<int32_t>();
        if (version > kMaxVersion || version < 0)
            return kNotRead;
        if (version >= 22)
            ar >> unicode;
        ar >> stored;
        if (stored < 0)
            return kNotRead;
        // The list is loaded only to get past it; its values are dropped with the local object.
        if (version >= 23) {
            CIntList list;
            list.Load(ar);
        }
        if (stored > kMaxFileSections)
            UI().Message(
                Sprintf("Number of section is larger than dimension size. \n\n Only %d sections are read.",
                        kMaxFileSections));
        // Sections beyond what the data set takes are read into a scratch section and dropped, so
        // the rest of the file is read from its place.
        kept = std::min({stored, kMaxFileSections, m_sectionCapacity - start});
        sections.resize(static_cast<size_t>(kept));
        settings.resize(static_cast<size_t>(kept));
        ranges.assign(static_cast<size_t>(kept), Ranges{});
        SectionSettings scratchSettings;
        Ranges scratchRanges;
        // Copies the slot on first use and returns the same copy later. Block and record of a
        // section are read at different times and must meet in one object.
        auto sectionAt = [&](int32_t s) -> CSection& {
            if (s < kept) {
                if (!sections[s])
                    sections[s] = std::make_unique<CSection>(*m_sections[start + s]);
                return *sections[s];
            }
            if (!scratch) {
                scratch = std::make_unique<CSection>();
                scratch->SetGridCapacity(m_columnCapacity, m_rowCapacity);
                scratch->m_metadata.DropWithoutSaving();
            }
            return *scratch;
        };
        auto settingsAt = [&](int32_t s) -> SectionSettings& {
            if (s >= kept)
                return scratchSettings;
            if (!settings[s])
                settings[s] = std::make_unique<SectionSettings>(m_settings[start + s]);
            return *settings[s];
        };

        // A block that ended early (a flag or log count out of range) leaves the blocks after it
        // unreadable; only the file's last block may do so.
        auto readBlocks = [&] {
            for (int32_t s = 0; s < stored; ++s)
                if (!sectionAt(s).Load(ar) && s + 1 < stored)
                    throw CArchiveException("section block ended early");
        };
        if (version == 19)
            readBlocks();
        for (int32_t s = 0; s < stored; ++s) {
            if (!ReadRecord(ar, version, sectionAt(s), settingsAt(s), m_columnCapacity, m_rowCapacity,
                            s < kept ? ranges[s] : scratchRanges))
                return kGridTooLarge;
        }
        ar >> current >> a >> b >> c >> d >> e >> f;
        for (int32_t& v : switches)
            ar >> v;
        ar >> g >> h;
        if (version >= 12)
            ar >> valueI;
        // Versions 13 to 20 store the language the other way round: 1 becomes 0 and anything else
        // becomes 1. From 21 on it is taken as it stands.
        if (version >= 13) {
            ar >> language;
            if (version <= 20)
                language = language == 1 ? 0 : 1;
        }
        // Below version 20, 19 included, the first kept section gets length unit code 1; the other
        // sections keep theirs.
        if (version >= 20)
            readBlocks();
        else if (kept > 0)
            sectionAt(0).m_lengthUnitCode = 1;
    } catch (const CArchiveException&) {
        return kNotRead;
    }

    // Every kept section has been read, so each has its copy. They are copied into the data
    // set's own sections, which stay the blocks that hand their metadata on.
    for (int32_t s = 0; s < kept; ++s) {
        // The file has one language for all its sections, so it is passed to each kept one before
        // the copy.
        sections[s]->m_language = language;
        *m_sections[start + s] = *sections[s];
        m_settings[start + s] = std::move(*settings[s]);
        // The range tables are indexed by slot, not by the section's place in the file: the first
        // section read at start 3 fills entry 3. Each table is checked by itself, so a caller may
        // pass empty ones.
        const size_t at = static_cast<size_t>(start + s);
        if (at < xMaximum.size())
            xMaximum[at] = ranges[s].xMaximum;
        if (at < xMinimum.size())
            xMinimum[at] = ranges[s].xMinimum;
        if (at < zMaximum.size())
            zMaximum[at] = ranges[s].zMaximum;
        if (at < zMinimum.size())
            zMinimum[at] = ranges[s].zMinimum;
    }
    // All 10 switches are applied, not just those of the kept sections. A file of 2 sections read
    // at start 5 into 10 slots sets slots 5 to 9.
    for (int s = 0; s < kSwitchesInFile; ++s)
        if (start + s < m_sectionCapacity)
            m_settings[start + s].sectionSwitch = switches[s];
    m_unicodeTexts = unicode;
    // Adds to the count without looking at start, so appending means passing the present count as
    // start: 3 held and 4 kept give 7.
    m_sectionCount = std::min(m_sectionCount + kept, m_sectionCapacity);
    // The file counts from its own first section, so the index moves with it: 2 in a file read at
    // start 5 becomes 7.
    m_currentSection = current + start;
    m_valueA = a;
    m_valueB = b;
    m_valueC = c;
    m_valueD = d;
    m_valueE = e;
    m_valueF = f;
    m_valueG = g;
    m_valueH = h;
    m_valueI = valueI;
    m_language = language;
    return kRead;
}

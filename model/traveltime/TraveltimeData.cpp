/*
 * Keeps the traveltime record: sources, receivers, the picks that join them by index, and a
 * separate point list. Sections are merged in by placing their shots and traces in plan and
 * reusing stations already nearby; observed times also come from a text file, and calculated times
 * are matched to picks by their source and receiver pair. Picks store positions in the station
 * lists, so stations and picks have to be replaced or rolled back together. The readers therefore
 * build new lists and swap them in only when the whole input has been accepted.
 */
#include "model/traveltime/TraveltimeData.h"

#include "model/DataSetTable.h"
#include "model/section/OrvandelData3D.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/ByteBlock.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>

// The one record that the model generators and the section export share.
CTraveltimeData g_traveltimeData;

namespace
{

// kMaxPicks picks of source, receiver and time, with the stations: well under a gigabyte.
constexpr size_t kMaxTraveltimeTextBytes = size_t(1) << 30;

// Finds the first (lowest-index) point within 1.0 in x and in y (both strictly) of a position,
// in buckets of one unit: such a point lies in the bucket of the position or a neighbouring one.
class CStationLookup
{
public:
    // Keeps a reference, so the list must outlive the lookup. Growing the list is fine because
    // buckets hold indices, but each new station needs its own Add.
    explicit CStationLookup(const std::vector<CSurveyPoint>& stations) : m_stations(stations)
    {
        for (size_t n = 0; n < stations.size(); ++n)
            Add(static_cast<int>(n));
    }
    // The station must already be in the list, and indices must be added in rising order, since
    // Find stops early in a bucket on that basis. Points that are not finite are never found.
    void Add(int index)
    {
        const CSurveyPoint& p = m_stations[static_cast<size_t>(index)];
        if (std::isfinite(p.x) && std::isfinite(p.y))
            m_buckets[Key(Bucket(p.x), Bucket(p.y))].push_back(index);
    }
    int Find(float x, float y) const
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return -1;
        const int64_t bx = Bucket(x), by = Bucket(y);
        int best = -1;
        // A match for x = 10.2 lies strictly between 9.2 and 11.2, so buckets 9, 10 and 11 cover
        // it. All nine are visited because a later bucket may hold a lower index.
        for (int64_t u = bx - 1; u <= bx + 1; ++u)
            for (int64_t v = by - 1; v <= by + 1; ++v) {
                auto at = m_buckets.find(Key(u, v));
                if (at == m_buckets.end())
                    continue;
                for (int index : at->second) {
                    if (best >= 0 && index >= best)
                        break; // each bucket lists its points in index order
                    const CSurveyPoint& p = m_stations[static_cast<size_t>(index)];
                    if (std::fabs(p.x - x) < 1.0f && std::fabs(p.y - y) < 1.0f)
                        best = index;
                }
            }
        return best;
    }

private:
    static int64_t Bucket(float value)
    {
        // Far-off values share an edge bucket; the test on the coordinates still decides.
        return static_cast<int64_t>(std::floor(std::clamp(static_cast<double>(value), -1.0e15, 1.0e15)));
    }
    static uint64_t Key(int64_t u, int64_t v)
    {
        return static_cast<uint64_t>(u) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(v);
    }

    const std::vector<CSurveyPoint>& m_stations;
    // Exact keys would need 128 bits; a colliding bucket only holds extra candidates.
    std::unordered_map<uint64_t, std::vector<int>> m_buckets;
};

void TooMany(const char* what, int capacity)
{
    UI().Message(Sprintf("Too many %s: the traveltime table holds at most %d. The section was not added.",
                         what, capacity));
}

bool ReadPoints(CBinaryReader& file, int version, int32_t count, std::vector<CSurveyPoint>& out)
{
    // From version 3 on a record carries a flag after its three floats.
    const size_t recordSize = version > 2 ? 16 : 12;
    // Dividing the remaining bytes avoids an overflowing product and refuses a damaged count
    // before memory is taken for it: 100 bytes left allow at most 6 records of 16.
    if (count < 0 || static_cast<size_t>(count) > file.Remaining() / recordSize)
        return false;
    out.assign(static_cast<size_t>(count), CSurveyPoint{});
    for (CSurveyPoint& p : out) {
        file.ReadFloat(p.x);
        file.ReadFloat(p.y);
        file.ReadFloat(p.z);
        if (version > 2)
            file.ReadInt32(p.flag);
        // A record without a flag is an ordinary point.
    }
    return true;
}

// scanf-like conversions over a whole text: blanks skipped, then the longest number.
class CTripleScanner
{
public:
    explicit CTripleScanner(std::string_view text) : m_text(text) {}
    // Stops at the first character that cannot continue the number. On failure the value is
    // unchanged and the position has moved only past blanks.
    template <typename T> bool Read(T& value)
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        const char* first = m_text.data() + m_pos;
        const char* last = m_text.data() + m_text.size();
        if (first != last && *first == '+')
            ++first; // accepted by scanf, not by from_chars
        std::from_chars_result r;
        if constexpr (std::is_integral_v<T>)
            r = std::from_chars(first, last, value);
        else
            r = std::from_chars(first, last, value, std::chars_format::general);
        // Also fails for a number that does not fit the type, such as 9999999999 for a 32-bit
        // integer.
        if (r.ec != std::errc())
            return false;
        m_pos = static_cast<size_t>(r.ptr - m_text.data());
        return true;
    }
    // Skips blanks; true when nothing but blanks was left.
    bool AtEnd()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        return m_pos == m_text.size();
    }
    // True when the last number read ended the text (a scan that met the end of the file).
    bool EndedText() const { return m_pos == m_text.size(); }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

uint64_t PairKey(int32_t source, int32_t receiver)
{
    // The source fills the upper half and the receiver the lower. Going through uint32_t keeps a
    // negative receiver from spreading its sign bits over the source: (2, 5) gives
    // 0x0000000200000005.
    return static_cast<uint64_t>(static_cast<uint32_t>(source)) << 32 | static_cast<uint32_t>(receiver);
}

// The first and last triple of each (source, receiver) pair: a hash table with open addressing,
// sized once for the triples and probed in one array, so a million pairs cost one block and a
// lookup mostly one cache line.
class CPairChains
{
public:
    // `first` and `last` are positions in the caller's triple list; the links between them are
    // kept in a separate array.
    struct Chain {
        uint64_t key = 0;
        int32_t first = -1; // -1: a free slot
        int32_t last = -1;
        float lastTime = 0.0f;
    };
    explicit CPairChains(size_t count)
    {
        size_t size = 16;
        // A power of two lets a mask replace the remainder, and at least twice the count keeps
        // half the slots free, so each probe meets a free slot and ends. 1000 triples get 2048
        // slots, none get 16.
        while (size < 2 * count)
            size *= 2;
        m_slots.assign(size, Chain{});
        m_mask = size - 1;
    }
    // Returns the key's slot, new or existing. A new one still has first = -1 and counts as free
    // until the caller sets it, so that must happen before the next Insert.
    Chain& Insert(uint64_t key)
    {
        size_t at = Slot(key);
        while (m_slots[at].first >= 0 && m_slots[at].key != key)
            at = (at + 1) & m_mask;
        m_slots[at].key = key;
        return m_slots[at];
    }
    const Chain* Find(uint64_t key) const
    {
        // A free slot proves the key absent, because entries are never removed.
        for (size_t at = Slot(key); m_slots[at].first >= 0; at = (at + 1) & m_mask)
            if (m_slots[at].key == key)
                return &m_slots[at];
        return nullptr;
    }

private:
    size_t Slot(uint64_t key) const
    {
        // The mask keeps only low bits, which in a pair key belong to the receiver; the mixing
        // lets the source affect the slot too.
        key ^= key >> 29;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 32;
        return static_cast<size_t>(key) & m_mask;
    }
    std::vector<Chain> m_slots;
    size_t m_mask = 0;
};

} // namespace

// Keeps absolute positions fixed while the origin they are measured from moves: x = 10 from origin
// 100 becomes 20 from origin 90.
void CTraveltimeData::FollowOrigin(float fromX, float fromY, float toX, float toY)
{
    const float dx = fromX - toX, dy = fromY - toY;
    auto move = [&](auto& p) {
        p.x += dx;
        p.y += dy;
    };
    for (LineGeometry& line : lines) {
        move(line.start);
        move(line.end);
        for (PlanPoint& v : line.vertices)
            move(v);
    }
    for (CSurveyPoint& p : sources)
        move(p);
    for (CSurveyPoint& p : receivers)
        move(p);
    // Only the leading framed points move, and by the change from their own frame origin, which
    // can differ from `fromX` and `fromY`. The bounds keep a negative or too large count within
    // the list.
    const size_t framed = std::min(points.size(), static_cast<size_t>(std::max(framedPointCount, 0)));
    for (size_t n = 0; n < framed; ++n) {
        points[n].x += frameX - toX;
        points[n].y += frameY - toY;
    }
    // Set after the loop, which still needs the old frame.
    frameX = toX;
    frameY = toY;
}

// Returns false and leaves the list unchanged at capacity, as the other Append methods do.
bool CTraveltimeData::AppendSource(const CSurveyPoint& point)
{
    if (SourceCount() >= kMaxSources)
        return false;
    sources.push_back(point);
    return true;
}

bool CTraveltimeData::AppendReceiver(const CSurveyPoint& point)
{
    if (ReceiverCount() >= kMaxReceivers)
        return false;
    receivers.push_back(point);
    return true;
}

bool CTraveltimeData::AppendPoint(const CSurveyPoint& point)
{
    if (PointCount() >= kMaxPoints)
        return false;
    points.push_back(point);
    // Keeps the count in step with the list; code that replaces or cuts the list calls
    // RecountFlaggedPoints instead.
    if (point.flag == 1)
        ++flaggedPointCount;
    return true;
}

bool CTraveltimeData::AppendPick(const CPickRecord& pick)
{
    if (PickCount() >= kMaxPicks)
        return false;
    picks.push_back(pick);
    return true;
}

void CTraveltimeData::RecountFlaggedPoints()
{
    flaggedPointCount = 0;
    for (const CSurveyPoint& p : points)
        if (p.flag == 1)
            ++flaggedPointCount;
}

int CTraveltimeData::LevelSampleCount() const
{
    // The stored count may no longer fit the list, so it is limited to 0 up to the number of
    // points.
    return std::clamp(levelSampleCount, 0, PointCount());
}

void CTraveltimeData::DropLevelSamples()
{
    // The samples are the tail of the list. They are cut before the count is zeroed, since
    // LevelSampleCount reads it.
    points.resize(points.size() - static_cast<size_t>(LevelSampleCount()));
    framedPointCount = std::min(framedPointCount, PointCount());
    levelSampleCount = 0;
    RecountFlaggedPoints();
}

// Adds one section's shots and traces, shifted by (x0, y0), in two passes: stations first, then
// picks that look their stations up again. Returns 1 on success, 0 for an unusable line and -1
// when a table is full, with the three lists back at their old lengths.
int CTraveltimeData::CollectTraveltimeGeometry(const COrvandelData3D& section, float x0, float y0)
{
    const double length = static_cast<double>(section.endDistance) - section.startDistance;
    // `place` divides by this length, so zero, infinite and NaN lengths are all refused here.
    if (!(length != 0.0) || !std::isfinite(length)) {
        UI().Message("The survey line of this section has the same start and end distance, so its sources "
                     "and receivers cannot be placed. The section was not added.");
        return 0;
    }
    auto place = [&](float d, float& x, float& y) {
        // Linear position along the line: with distances 100 to 300, d = 150 gives t = 0.25, and
        // startX 0, endX 400, x0 20 give x = 80.
        const double t = (d - static_cast<double>(section.startDistance)) / length;
        x = static_cast<float>(section.startX + (static_cast<double>(section.endX) - section.startX) * t) -
            x0;
        y = static_cast<float>(section.startY + (static_cast<double>(section.endY) - section.startY) * t) -
            y0;
    };
    const int columns = std::max(section.gridColumnCount, 0);
    auto columnDistance = [&](int c) { return section.gridNodeX.Get(c, 0); };
    auto columnElevation = [&](int c) { return section.gridNodeElevation.Get(c, 0); };

    const size_t oldSources = sources.size(), oldReceivers = receivers.size(), oldPicks = picks.size();
    auto rollBack = [&](const char* what, int capacity) {
        // Cutting to the old lengths is enough, because this method only appends and never changes
        // an existing entry.
        sources.resize(oldSources);
        receivers.resize(oldReceivers);
        picks.resize(oldPicks);
        TooMany(what, capacity);
        return -1;
    };

    // The lookups start with the stations already held, so a station within one unit of an earlier
    // section's is shared and keeps its first elevation.
    CStationLookup sourceLookup(sources);
    CStationLookup receiverLookup(receivers);
    for (const COrvandelData::Line& shot : section.lines) {
        const float d = shot.position;
        // Stays when no pair of columns brackets the shot.
        float z = kUnknownElevation;
        for (int c = 0; c < columns; ++c) {
            const float dc = columnDistance(c), dn = columnDistance(c + 1);
            if (dc <= d && d <= dn) {
                // Linear between the columns: 100 at distance 10 and 110 at 20 give 105 at 15,
                // less the shot's second coordinate.
                const float ec = columnElevation(c), en = columnElevation(c + 1);
                // Two columns at one distance bracket only that distance: its elevation.
                z = (dn != dc ? ec + (en - ec) * (d - dc) / (dn - dc) : ec) - shot.secondCoordinate;
                break;
            }
        }
        CSurveyPoint source;
        place(d, source.x, source.y);
        source.z = z;
        if (sourceLookup.Find(source.x, source.y) < 0) {
            if (!AppendSource(source))
                return rollBack("sources", kMaxSources);
            sourceLookup.Add(SourceCount() - 1);
        }
        for (const COrvandelData::Node& trace : shot.nodes) {
            CSurveyPoint receiver;
            place(trace.x, receiver.x, receiver.y);
            receiver.z = kUnknownElevation;
            // Every node column of the profile, the last included: a receiver at the line's end
            // has a known surface too.
            for (int c = 0; c <= columns; ++c)
                if (std::fabs(columnDistance(c) - trace.x) < 0.01f) {
                    receiver.z = columnElevation(c);
                    break;
                }
            // Every trace yields a receiver here, even one without a usable time, which the second
            // pass skips.
            if (receiverLookup.Find(receiver.x, receiver.y) < 0) {
                if (!AppendReceiver(receiver))
                    return rollBack("receivers", kMaxReceivers);
                receiverLookup.Add(ReceiverCount() - 1);
            }
        }
    }

    const int dataSetNumber = g_dataSetTable.count;
    for (int s = 0; s < section.LineCount(); ++s) {
        const COrvandelData::Line& shot = section.lines[static_cast<size_t>(s)];
        float sx, sy;
        place(shot.position, sx, sy);
        // The same arithmetic on the same distance finds the station of the first pass, or the
        // older one it was merged into.
        const int source = sourceLookup.Find(sx, sy);
        for (int r = 0; r < static_cast<int>(shot.nodes.size()); ++r) {
            const COrvandelData::Node& trace = shot.nodes[static_cast<size_t>(r)];
            // Written as a negation so that NaN is skipped along with zero and negative values.
            if (!(trace.elevation > 0.0f))
                continue;
            float rx, ry;
            place(trace.x, rx, ry);
            const int receiver = receiverLookup.Find(rx, ry);
            if (receiver < 0)
                continue;
            CPickRecord pick;
            pick.source = source;
            pick.receiver = receiver;
            // For dataType 3 the time is in `value`, and the elevation only decides above whether
            // the trace counts.
            pick.observedTime = section.dataType == 3 ? trace.value : trace.elevation;
            pick.dataSet = dataSetNumber;
            // Shot and trace index lead from the pick back to section.lines[s].nodes[r].
            pick.shot = s;
            pick.trace = r;
            pick.calculatedTime = -1.0f;
            if (!AppendPick(pick))
                return rollBack("traveltimes", kMaxPicks);
        }
    }
    // These are totals of the whole record, not just what this section added.
    UI().Message(Sprintf("# of sources=%d # of receivers=%d # of traveltimes=%d", SourceCount(),
                         ReceiverCount(), PickCount()));
    return 1;
}

// Gives each source of unknown elevation the z of the nearest receiver in plan that has a known
// one; without such a receiver it stays unknown.
void CTraveltimeData::SnapSourceElevations()
{
    for (CSurveyPoint& source : sources) {
        if (!(source.z < -100000.0f))
            continue;
        // Also the search limit: a receiver 1,000,000 units away or more is not used.
        double best = 1.0e6;
        const CSurveyPoint* nearest = nullptr;
        for (const CSurveyPoint& receiver : receivers) {
            if (receiver.z < -100000.0f)
                continue; // an unknown elevation is nothing to give
            const double dx = static_cast<double>(source.x) - receiver.x;
            const double dy = static_cast<double>(source.y) - receiver.y;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Strict, so the first of equally distant receivers wins.
            if (d < best) {
                best = d;
                nearest = &receiver;
            }
        }
        if (nearest != nullptr)
            source.z = nearest->z;
    }
}

// Numbers stations and picks from 1 and writes no pick count. The line break after each pick
// matters, because ReadObsFile drops a last pick that ends right at the end of the file.
bool CTraveltimeData::WriteObsFile(const std::string& path) const
{
    CTextWriter file(path, TextEncoding::Utf8);
    if (!file.IsOpen())
        return false;
    file.Printf("%d \n", SourceCount());
    for (int n = 0; n < SourceCount(); ++n) {
        const CSurveyPoint& p = sources[static_cast<size_t>(n)];
        file.Printf("%d %f %f %f \n", n + 1, p.x, p.y, p.z);
    }
    file.Printf("%d \n", ReceiverCount());
    for (int n = 0; n < ReceiverCount(); ++n) {
        const CSurveyPoint& p = receivers[static_cast<size_t>(n)];
        file.Printf("%d %f %f %f \n", n + 1, p.x, p.y, p.z);
    }
    for (const CPickRecord& pick : picks)
        file.Printf("%d %d %f \n", pick.source + 1, pick.receiver + 1, pick.observedTime);
    return file.Close();
}

// Replaces stations and picks with the file's and returns the pick count, or -1 with the record
// unchanged.
int CTraveltimeData::ReadObsFile(const std::string& path)
{
    std::string text;
    const FileReadResult why = ReadWholeFileChecked(path, text, kMaxTraveltimeTextBytes);
    if (why != FileReadResult::Ok) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    CTripleScanner scan(text);
    auto refuse = [&](const char* what) {
        UI().Message(Sprintf("The obs file \"%s\" was not read: %s.", path.c_str(), what));
        return -1;
    };
    auto readStations = [&](std::vector<CSurveyPoint>& table, int capacity, const char* tooMany,
                            const char* cut) -> bool {
        int count = 0;
        if (!scan.Read(count)) {
            refuse(cut);
            return false;
        }
        // Checked before the resize, so a damaged count cannot ask for a huge or negative size.
        if (count < 0 || count > capacity) {
            refuse(tooMany);
            return false;
        }
        table.resize(static_cast<size_t>(count));
        for (CSurveyPoint& p : table) {
            // The station number is read but not used; the order in the file decides the index.
            int number = 0;
            if (!scan.Read(number) || !scan.Read(p.x) || !scan.Read(p.y) || !scan.Read(p.z)) {
                refuse(cut);
                return false;
            }
        }
        return true;
    };
    std::vector<CSurveyPoint> newSources, newReceivers;
    if (!readStations(newSources, kMaxSources, "more than 200 sources", "it ends inside the source table") ||
        !readStations(newReceivers, kMaxReceivers, "more than 50000 receivers",
                      "it ends inside the receiver table"))
        return -1;

    // At most one pick for each source and receiver pair is taken; text after that many is not
    // read.
    const int64_t limit = static_cast<int64_t>(newSources.size()) * static_cast<int64_t>(newReceivers.size());
    std::vector<CPickRecord> newPicks;
    newPicks.reserve(
        static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(text.size() / 6 + 1))));
    // The old pick records keep the fields the file does not give.
    while (static_cast<int64_t>(newPicks.size()) < limit && !scan.AtEnd()) {
        int32_t source = 0, receiver = 0;
        float time = 0.0f;
        const bool read = scan.Read(source) && scan.Read(receiver) && scan.Read(time);
        // Must be taken before AtEnd, which moves past trailing blanks and would hide that the
        // number touched the end. "1 2 0.5" without a line break is dropped, with one it is kept.
        const bool cut = scan.EndedText();
        // A line the end of the file cuts (or that meets the end without a line break) is not a pick.
        if (scan.AtEnd() && (!read || cut))
            break;
        if (!read)
            return refuse("a pick line does not hold three numbers");
        // File numbers start at 1, so 0 is refused and the last valid number equals the table's
        // size.
        if (source < 1 || source > static_cast<int>(newSources.size()) || receiver < 1 ||
            receiver > static_cast<int>(newReceivers.size()))
            return refuse("a pick names a source or receiver that is not in its table");
        const size_t n = newPicks.size();
        // Matched by position in the list, not by source and receiver.
        CPickRecord pick = n < picks.size() ? picks[n] : CPickRecord{};
        pick.source = source - 1;
        pick.receiver = receiver - 1;
        pick.observedTime = time;
        newPicks.push_back(pick);
    }

    // Flags are the record's own, not the file's.
    for (size_t n = 0; n < newSources.size(); ++n)
        newSources[n].flag = n < sources.size() ? sources[n].flag : 0;
    for (size_t n = 0; n < newReceivers.size(); ++n)
        newReceivers[n].flag = n < receivers.size() ? receivers[n].flag : 0;
    // Nothing can fail from here on. The flags had to be copied before these moves, since they
    // come from the old lists.
    sources = std::move(newSources);
    receivers = std::move(newReceivers);
    picks = std::move(newPicks);
    return PickCount();
}

// Sets calculatedTime from a text file of source, receiver and time, with numbers from 1. Returns
// how many picks found a match, or -1 when the file cannot be read; picks without a match keep
// their earlier time.
int CTraveltimeData::ReadCalculatedTraveltimes(const std::string& path, int writeComparison)
{
    struct Triple {
        int32_t source;
        int32_t receiver;
        float time;
    };
    const int64_t limit = static_cast<int64_t>(SourceCount()) * ReceiverCount();
    std::vector<Triple> triples;
    std::string text;
    const FileReadResult why = ReadWholeFileChecked(path, text, kMaxTraveltimeTextBytes);
    if (why != FileReadResult::Ok) {
        TellFileCannotBeRead(path, why);
        return -1;
    }
    CTripleScanner scan(text);
    // The shortest triple, "1 1 1\n", takes 6 bytes.
    triples.reserve(static_cast<size_t>(std::min<int64_t>(limit, static_cast<int64_t>(text.size() / 6 + 1))));
    Triple t;
    // Ends at the first thing that is not a number; the triples read until then are still used.
    while (static_cast<int64_t>(triples.size()) < limit && scan.Read(t.source) && scan.Read(t.receiver) &&
           scan.Read(t.time)) {
        --t.source;
        --t.receiver;
        triples.push_back(t);
    }
    const int count = static_cast<int>(triples.size());
    UI().Message(Sprintf("# of calculated traveltime = %d", count));

    CTextWriter comparison;
    if (writeComparison == 1)
        comparison.Open("traveltime_comparison.txt", TextEncoding::Utf8);

    // Triples of one pair chained in file order, so that each pick meets them as a scan of the
    // file would: the last one's time stays, each gives a comparison line.
    CPairChains chains(triples.size());
    // Links each triple to the next of the same pair: if triples 0 and 5 share one, first = 0,
    // next[0] = 5, last = 5 and lastTime is that of 5.
    std::vector<int> next(triples.size(), -1);
    for (int n = 0; n < count; ++n) {
        const Triple& t = triples[static_cast<size_t>(n)];
        CPairChains::Chain& chain = chains.Insert(PairKey(t.source, t.receiver));
        if (chain.first < 0)
            chain.first = n;
        else
            next[static_cast<size_t>(chain.last)] = n;
        chain.last = n;
        chain.lastTime = t.time;
    }
    int matches = 0;
    int matchedPicks = 0;
    for (CPickRecord& pick : picks) {
        const CPairChains::Chain* chain = chains.Find(PairKey(pick.source, pick.receiver));
        if (chain == nullptr)
            continue;
        ++matchedPicks;
        // Without an open comparison file the last time is all that is needed, so the chain is not
        // walked.
        if (!comparison.IsOpen()) {
            pick.calculatedTime = chain->lastTime;
            continue;
        }
        // The last link is -1. Times overwrite each other in file order, so the result equals
        // lastTime.
        for (int n = chain->first; n >= 0; n = next[static_cast<size_t>(n)]) {
            const Triple& t = triples[static_cast<size_t>(n)];
            pick.calculatedTime = t.time;
            comparison.Printf("%d %d %d %f %f \n", matches, pick.source, pick.receiver, t.time,
                              pick.observedTime);
            // Numbers the comparison lines, so it can exceed matchedPicks when a pair occurs more
            // than once.
            ++matches;
        }
    }
    if (comparison.IsOpen())
        comparison.Close();
    return matchedPicks;
}

// Each block is a count followed by the records as they lie in memory, so changing a field of
// either record type changes the format. ReadFromFile expects the same order.
void CTraveltimeData::WriteToFile(CBinaryWriter& file) const
{
    file.WriteInt32(SourceCount());
    file.WriteBytes(sources.data(), sources.size() * sizeof(CSurveyPoint));
    file.WriteInt32(ReceiverCount());
    file.WriteBytes(receivers.data(), receivers.size() * sizeof(CSurveyPoint));
    file.WriteInt32(PickCount());
    file.WriteBytes(picks.data(), picks.size() * sizeof(CPickRecord));
    file.WriteInt32(PointCount());
    file.WriteBytes(points.data(), points.size() * sizeof(CSurveyPoint));
}

bool CTraveltimeData::ReadFromFile(CBinaryReader& file, int version)
{
    int32_t ns = 0;
    // A file that ends before this block is accepted as having no survey; the point list is left
    // as it is.
    if (!file.ReadInt32(ns)) {
        sources.clear();
        receivers.clear();
        picks.clear();
        return true;
    }
    // Read into a copy so that a damaged block leaves the record as it was.
    std::vector<CSurveyPoint> newSources, newReceivers, newPoints;
    std::vector<CPickRecord> newPicks;
    int32_t nr = 0, np = 0, nq = 0;
    if (ns > kMaxSources || !ReadPoints(file, version, ns, newSources))
        return false;
    if (!file.ReadInt32(nr) || nr > kMaxReceivers || !ReadPoints(file, version, nr, newReceivers))
        return false;
    // The sign is tested before the conversion to size_t, where a negative count would become
    // huge.
    if (!file.ReadInt32(np) || np < 0 || np > kMaxPicks ||
        static_cast<size_t>(np) > file.Remaining() / sizeof(CPickRecord))
        return false;
    newPicks.reserve(static_cast<size_t>(np));
    // Given between reserve and resize, so the advice arrives before resize first writes to the
    // pages.
    AdviseHugePages(newPicks.data(), newPicks.capacity() * sizeof(CPickRecord));
    newPicks.resize(static_cast<size_t>(np));
    if (np > 0 && !file.ReadBytes(newPicks.data(), newPicks.size() * sizeof(CPickRecord)))
        return false;
    if (!file.ReadInt32(nq) || nq > kMaxPoints || !ReadPoints(file, version, nq, newPoints))
        return false;
    sources = std::move(newSources);
    receivers = std::move(newReceivers);
    picks = std::move(newPicks);
    points = std::move(newPoints);
    framedPointCount = PointCount();
    // Has to precede the sample count below, which tests flaggedPointCount.
    RecountFlaggedPoints();
    // A model build flags every point before it 1 and appends its samples with flag 0: the run of
    // 0 after the last 1. Points all flagged 0 are the topography's own receivers.
    levelSampleCount = 0;
    // Flags 1, 1, 0, 0, 0 give 3 samples, while 0, 0, 0 give none.
    if (flaggedPointCount > 0)
        while (levelSampleCount < PointCount() && points[points.size() - 1 - levelSampleCount].flag == 0)
            ++levelSampleCount;
    return true;
}

/*
 * Checks how a data set is filled from a binary block that another program hands over in shared
 * memory. The fixture tests write single fields at fixed offsets into one zeroed private mapping
 * and pass it straight to ImportSharedBlock. The hand-over tests instead create a named object,
 * Send a whole block into it, and must call MapSharedMemory before ImportSharedMemory. Since the
 * fixture tests share their mapping, the writer records what it touched and zeros it before the
 * next test. An accepted block returns its status word, or 0 for a negative one; a refused one
 * must leave lines, dimension and folder as they were.
 */
#include "model/section/OrvandelData3D.h"

#include "geo/georef/GeoReference.h"
#include "platform/Encoding.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// The block as the sending program lays it out, written here from its own offset table so that
// the test pins the layout rather than the importer's constants.
class CBlockWriter
{
public:
    static constexpr size_t kSize = 69213080;

    // Keeps the pointer without owning it. The buffer must outlive the writer, hold kSize bytes
    // and start as zeros, since fields that are not set are read as zero.
    explicit CBlockWriter(unsigned char* bytes) : m_bytes(bytes) {}
    // Zeros again what this writer wrote.
    void Reset()
    {
        // Clearing just the recorded ranges avoids touching 69 MB for each test. A field written
        // twice is recorded twice, which merely zeros it twice.
        for (const auto& [offset, size] : m_written)
            std::memset(m_bytes + offset, 0, size);
        m_written.clear();
    }

    // Offsets count bytes from the start of the block, and values go in with the machine's own
    // byte order. Returning the writer lets one statement chain several fields.
    CBlockWriter& I32(size_t offset, int32_t v) { return Put(offset, v); }
    CBlockWriter& F32(size_t offset, float v) { return Put(offset, v); }
    CBlockWriter& F64(size_t offset, double v) { return Put(offset, v); }

    CBlockWriter& Status(int32_t v) { return I32(0, v); }
    CBlockWriter& GridSize(int32_t nx, int32_t ny) { return I32(4, nx).I32(8, ny); }
    CBlockWriter& DoubleGridFlag(int32_t v) { return I32(12, v); }
    CBlockWriter& CellSizes(float x, float y) { return F32(88, x).F32(92, y); }
    CBlockWriter& Origin(float x, float y) { return F32(96, x).F32(100, y); }
    // Latitude and longitude alternate, 8 bytes a corner: corner 3 has its latitude at 104 + 24 =
    // 128 and its longitude at 132.
    CBlockWriter& Corner(int c, float lat, float lon) { return F32(104 + 8 * c, lat).F32(108 + 8 * c, lon); }
    CBlockWriter& LineCount(int32_t n) { return I32(160, n); }
    CBlockWriter& Line(int m, int32_t nodes, float position, float second)
    {
        // Each property has an array of its own with room for 2001 lines: 164 + 4 * 2001 = 8168,
        // where the next one starts. Index 2000 is therefore the last that stays inside its array.
        return I32(164 + 4 * m, nodes).F32(8168 + 4 * m, position).F32(16172 + 4 * m, second);
    }
    CBlockWriter& Node(int m, int k, float x, float elevation, int32_t layer, float value, float weight)
    {
        const size_t at = 4 * (size_t(m) * 1024 + size_t(k));
        return F32(24176 + at, x)
            .F32(8220272 + at, elevation)
            .I32(16416368 + at, layer)
            .F32(24612464 + at, value)
            .F32(32808560 + at, weight);
    }
    CBlockWriter& Depths(int m, double minimum, double maximum)
    {
        // Doubles step by 8 bytes, so 2001 minimums fill 16008 bytes and the maximums begin right
        // behind them.
        return F64(41004656 + 8 * m, minimum).F64(41020664 + 8 * m, maximum);
    }
    CBlockWriter& SiteLayers(int m, int32_t n) { return I32(41084696 + 4 * m, n); }
    CBlockWriter& SiteName(int m, std::u16string_view name, bool terminate = true)
    {
        // A name slot is 512 bytes, that is 256 UTF-16 units including the closing zero. Pass
        // terminate = false for a name of 256 units, because its zero would land in the first unit
        // of the next slot.
        return Units(41124716 + 512 * size_t(m), name, terminate);
    }
    CBlockWriter& Cell(int m, int32_t i, int32_t j)
    {
        return I32(42149228 + 4 * m, i).I32(42157232 + 4 * m, j);
    }
    CBlockWriter& Grid(int32_t nodesPerColumn, int32_t columns)
    {
        return I32(42165236, nodesPerColumn).I32(42165240, columns);
    }
    CBlockWriter& GridNode(int i, int j, float elevation, float x, float value)
    {
        // The grid tables are stored column by column with 50 places each: node 1 of column 2 is
        // at 4 * (2 * 50 + 1) = 404 bytes into each of the three tables.
        const size_t at = 4 * (size_t(i) * 50 + size_t(j));
        return F32(42165244 + at, elevation).F32(42565444 + at, x).F32(42965644 + at, value);
    }
    CBlockWriter& Folder(std::u16string_view folder, bool terminate = true)
    {
        // The folder has 1112 bytes, or 556 units, before the point count at 44567556. Longer
        // text, or a zero after 556 units, would run into that count.
        return Units(44566444, folder, terminate);
    }
    CBlockWriter& PointCount(int32_t n) { return I32(44567556, n); }
    CBlockWriter& Point(int k, float x, float y, int32_t word)
    {
        // Three parallel arrays of 100 entries, 400 bytes apart; k must stay below 100 or a
        // coordinate overwrites the next array.
        return F32(44567560 + 4 * k, x).F32(44567960 + 4 * k, y).I32(44568360 + 4 * k, word);
    }

private:
    // The one place where bytes reach the block, so that Reset knows about each write. It does not
    // check the offset against kSize; the caller must keep offset + sizeof v inside the buffer.
    template <typename T> CBlockWriter& Put(size_t offset, T v)
    {
        // Copying bytes works at whatever alignment the offset has, and without treating the raw
        // buffer as an object of type T.
        std::memcpy(m_bytes + offset, &v, sizeof v);
        m_written.emplace_back(offset, sizeof v);
        return *this;
    }
    CBlockWriter& Units(size_t offset, std::u16string_view text, bool terminate)
    {
        // Going through Put records each unit as its own 2-byte range, so Reset also clears long
        // names and folders.
        for (size_t k = 0; k < text.size(); ++k)
            Put(offset + 2 * k, static_cast<uint16_t>(text[k]));
        if (terminate)
            Put(offset + 2 * text.size(), uint16_t(0));
        return *this;
    }
    unsigned char* m_bytes;
    std::vector<std::pair<size_t, size_t>> m_written;
};

// The sending program's write: the fields `fill` sets, on zeros, put into the object whole.
template <typename Fill> void Send(const CSharedMemory& sender, Fill fill)
{
    // The vector starts as zeros, so what `fill` leaves out overwrites older contents of the
    // object with zeros when the whole buffer is sent.
    std::vector<unsigned char> bytes(CBlockWriter::kSize);
    CBlockWriter writer(bytes.data());
    fill(writer);
    // A failed ASSERT returns from Send alone, which is why Send must be void; the calling test
    // carries on and has to notice by its own checks.
    ASSERT_TRUE(sender.Write(0, bytes.data(), bytes.size()));
}

// One zero block for all tests, its pages made as they are touched: clearing memory of this size
// is slow, and each test writes only a few fields, which it zeros again.
unsigned char* SharedZeroBlock()
{
    // The static is set on the first call and the mapping lasts until the process ends. Anonymous
    // pages read as zero until something is written to them.
    static void* block =
        ::mmap(nullptr, CBlockWriter::kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not a null pointer, so it is translated here.
    return block == MAP_FAILED ? nullptr : static_cast<unsigned char*>(block);
}

// Gives each test a fresh data set but the same block. A test that writes through m_block
// directly, past m_writer, must clear those bytes itself.
class SharedMemoryImport : public ::testing::Test
{
protected:
    // m_writer is built from m_block, so m_block has to stay declared before it: members are
    // initialized in declaration order.
    SharedMemoryImport() : m_block(SharedZeroBlock()), m_writer(m_block)
    {
        m_data.AllocateAll(2000, 2000, 100);
    }
    // Runs after a failed ASSERT as well, since that merely leaves the test body, so one failing
    // test does not leave fields behind for the next.
    ~SharedMemoryImport() override { m_writer.Reset(); }
    int Import(std::string& folder) { return m_data.ImportSharedBlock(m_block, CBlockWriter::kSize, folder); }
    // For tests that do not look at the folder; the name it passes in is dropped after the call.
    int Import()
    {
        std::string folder = "/kept";
        return Import(folder);
    }

    unsigned char* m_block;
    CBlockWriter m_writer;
    COrvandelData3D m_data;
};

// The 77 is a mark: if it is still there after a refused import, the old nodes were not replaced.
COrvandelData::Line LineOfOne()
{
    COrvandelData::Line line;
    line.nodes.resize(1);
    line.nodes[0].x = 77.0f;
    return line;
}

// The process id keeps test programs running side by side apart, and the counter keeps the names
// within one program apart. The leading slash is the portable form for shm_open.
std::string UniqueBlockName()
{
    static std::atomic<int> counter{0};
    return "/quellion-orvandel-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

} // namespace

TEST_F(SharedMemoryImport, ZeroBlockGivesAnEmptySiteSetAndStatusZero)
{
    // Three old lines are put in first, so a count of 0 afterwards shows that the import removes
    // them and does not just add to them.
    m_data.lines.resize(3);
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(m_data.LineCount(), 0);
    EXPECT_EQ(m_data.gridColumnCount, 0);
    EXPECT_EQ(m_data.flagPoints.size(), 0u);
    EXPECT_EQ(m_data.dimension, 3) << "a 2D data set becomes a site set";
    EXPECT_EQ(m_data.geoReference, nullptr);
}

// Nearly all fields get values of their own, so two arrays swapped in the importer would show up
// as a wrong number.
TEST_F(SharedMemoryImport, TakesLinesNodesLabelsGridAndPoints)
{
    m_writer.Status(2).DoubleGridFlag(1).Origin(100.5f, 200.25f);
    for (int c = 0; c < 4; ++c)
        m_writer.Corner(c, 35.0f + c, 139.0f + c);
    m_writer.LineCount(2).Line(0, 2, 5.0f, 6.0f).Line(1, 1, 7.0f, 8.0f);
    m_writer.Node(0, 0, 1, 2, 3, 4, 5).Node(0, 1, 11, 12, 13, 14, 15).Node(1, 0, 21, 22, 23, 24, 25);
    // The first character lies outside ASCII, which checks the conversion from the block's UTF-16
    // to the UTF-8 of the label.
    m_writer.Depths(0, 1.5, 9.5).SiteLayers(0, 4).SiteName(0, u"東1").Cell(0, 2, 3);
    m_writer.SiteName(1, u"S2");
    // The nodes per column come first: 2 nodes in each of 3 columns. Column 2, node 1 then holds
    // elevation 99, x 2 and value 0.25 + 2 + 1 = 3.25.
    m_writer.Grid(2, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            m_writer.GridNode(i, j, 100.0f - j, float(i), 0.25f + i + j);
    m_writer.PointCount(2).Point(0, 1.5f, 2.5f, 7).Point(1, 3.5f, 4.5f, -9);

    EXPECT_EQ(Import(), 2);
    EXPECT_EQ(m_data.dimension, 3);
    EXPECT_EQ(m_data.doubleGridFlag, 1);
    ASSERT_NE(m_data.geoReference, nullptr);
    const CGeoReference& geo = *m_data.geoReference;
    EXPECT_EQ(geo.kind, 2);
    // Exact comparison with a double works because 100.5 and 200.25 have no rounding as floats.
    EXPECT_EQ(geo.originX, 100.5);
    EXPECT_EQ(geo.originY, 200.25);
    EXPECT_EQ(geo.corners[3]->latitude, 38.0);
    EXPECT_EQ(geo.corners[3]->longitude, 142.0);

    ASSERT_EQ(m_data.LineCount(), 2);
    const COrvandelData::Line& line = m_data.lines[0];
    EXPECT_EQ(line.position, 5.0f);
    EXPECT_EQ(line.secondCoordinate, 6.0f);
    ASSERT_EQ(line.nodes.size(), 2u);
    EXPECT_EQ(line.nodes[1].x, 11.0f);
    EXPECT_EQ(line.nodes[1].elevation, 12.0f);
    EXPECT_EQ(line.nodes[1].layer, 13);
    EXPECT_EQ(line.nodes[1].value, 14.0f);
    EXPECT_EQ(line.nodes[1].weight, 15.0f);
    EXPECT_EQ(line.cellI, 2);
    EXPECT_EQ(line.cellJ, 3);
    EXPECT_EQ(m_data.lines[1].nodes[0].value, 24.0f);

    const CSiteLabel& label = m_data.SiteLabelAt(0);
    EXPECT_EQ(label.m_minimumReliableDepth, 1.5);
    EXPECT_EQ(label.m_maximumReliableDepth, 9.5);
    EXPECT_EQ(label.m_layerCount, 4);
    EXPECT_EQ(label.m_siteName, "東1");
    // The block has no field for this text; the importer supplies it. The label's coordinates
    // below likewise repeat the line's position and second coordinate.
    EXPECT_EQ(label.m_lineName, "CMP");
    EXPECT_EQ(label.m_x, 5.0f);
    EXPECT_EQ(label.m_y, 6.0f);
    EXPECT_EQ(m_data.SiteLabelAt(1).m_siteName, "S2");

    EXPECT_EQ(m_data.gridColumnCount, 3);
    // The block carries two grid counts, and each fills two members: 3 goes to both column counts,
    // 2 to nodesPerColumn and layerCount.
    EXPECT_EQ(m_data.valueColumnCount, 3);
    EXPECT_EQ(m_data.nodesPerColumn, 2);
    EXPECT_EQ(m_data.layerCount, 2);
    EXPECT_EQ(m_data.gridNodeElevation(2, 1), 99.0f);
    EXPECT_EQ(m_data.gridNodeX(2, 1), 2.0f);
    EXPECT_EQ(m_data.values(2, 1), 3.25f);
    EXPECT_EQ(m_data.gridElevationMaximum, 100.0f) << "ranges updated";

    ASSERT_EQ(m_data.flagPoints.size(), 2u);
    EXPECT_EQ(m_data.flagPoints[1].m_x, 3.5);
    EXPECT_EQ(m_data.flagPoints[1].m_y, 4.5);
    EXPECT_EQ(m_data.flagPoints[1].ValueWord(), -9);

    // The view scales what came in.
    m_data.ScaleValues(1000.0f);
    // The value at (0, 0) was 0.25, so a factor of 1000 gives 250.
    EXPECT_EQ(m_data.values(0, 0), 250.0f);
}

// ImportSharedMemory returns -1 when nothing is mapped, so a status of -1 handed through would
// look like that. The import reports 0 instead, still takes the line, and makes no georeference.
TEST_F(SharedMemoryImport, NegativeStatusWordCannotPassForAFailure)
{
    for (int32_t status : {-1, -2, -100}) {
        m_writer.Status(status).LineCount(1);
        EXPECT_EQ(Import(), 0) << status;
        EXPECT_EQ(m_data.LineCount(), 1);
        EXPECT_EQ(m_data.geoReference, nullptr);
    }
}

TEST_F(SharedMemoryImport, GridKindMarksExactlyTheCellsOfItsSites)
{
    m_writer.Status(3).GridSize(4, 3).CellSizes(2.5f, 5.0f);
    m_writer.LineCount(3).Cell(0, 0, 0).Cell(1, 3, 2).Cell(2, 4, 0); // the last lies outside 4 x 3
    EXPECT_EQ(Import(), 3);
    ASSERT_NE(m_data.geoReference, nullptr);
    CGeoReference& geo = *m_data.geoReference;
    EXPECT_EQ(geo.kind, 3);
    EXPECT_EQ(geo.NX, 4);
    EXPECT_EQ(geo.NY, 3);
    EXPECT_EQ(geo.cellSizeX, 2.5f);
    EXPECT_EQ(geo.cellSizeY, 5.0f);
    // Counting over the whole 4 x 3 grid shows that the site at (4, 0) was dropped and did not
    // mark some other cell, which checking the two expected cells alone would miss.
    int present = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            present += geo.CellPresent(i, j);
    EXPECT_EQ(present, 2);
    EXPECT_EQ(geo.CellPresent(0, 0), 1);
    EXPECT_EQ(geo.CellPresent(3, 2), 1);
}

// A million by a million is 10^12 cells, more than a 32-bit product can hold. The import still
// succeeds with status 3, but the presence table stays empty, so code using it must allow for
// that.
TEST_F(SharedMemoryImport, HugeGridOfTheGeoreferenceAllocatesNothing)
{
    m_writer.Status(3).GridSize(1000000, 1000000).LineCount(1).Cell(0, 5, 5);
    EXPECT_EQ(Import(), 3);
    EXPECT_TRUE(m_data.geoReference->cellPresent.empty());
}

TEST_F(SharedMemoryImport, DataTypeThreeMatchesExistingNodesWithinOneHundredth)
{
    m_data.dataType = 3;
    m_data.lines.resize(2);
    COrvandelData::Node node;
    node.x = 10.005f;
    m_data.lines[0].nodes = {node};
    m_data.lines[1].nodes = {node};
    m_writer.LineCount(2).Line(0, 2, 1.0f, 2.0f).Line(1, 2, 3.0f, 4.0f);
    // Line 0: 9.0 and 10.0; the node value comes from the block's elevation array.
    m_writer.Node(0, 0, 9.0f, 90.0f, 9, -1.0f, 0.9f).Node(0, 1, 10.0f, 100.0f, 10, -1.0f, 1.5f);
    // Line 1: 9.0 and 10.02, neither within 0.01.
    m_writer.Node(1, 0, 9.0f, 90.0f, 9, -1.0f, 0.9f).Node(1, 1, 10.02f, 100.2f, 10, -1.0f, 1.5f);
    EXPECT_EQ(Import(), 0);
    const COrvandelData::Node& matched = m_data.lines[0].nodes[0];
    EXPECT_EQ(matched.layer, 10);
    EXPECT_EQ(matched.value, 100.0f);
    EXPECT_EQ(matched.weight, 1.5f);
    // A match brings layer, value and weight, but the node keeps its own x and does not move to
    // the block's 10.0.
    EXPECT_EQ(matched.x, 10.005f);
    // Without a match the node ends with layer 1, value 0 and weight 1. The line's position is
    // still taken from the block.
    const COrvandelData::Node& unmatched = m_data.lines[1].nodes[0];
    EXPECT_EQ(unmatched.layer, 1);
    EXPECT_EQ(unmatched.value, 0.0f);
    EXPECT_EQ(unmatched.weight, 1.0f);
    EXPECT_EQ(m_data.lines[1].position, 3.0f);
}

TEST_F(SharedMemoryImport, DataTypeThreeTakesTheFirstMatchingBlockNode)
{
    m_data.dataType = 3;
    m_data.lines.resize(1);
    COrvandelData::Node node;
    node.x = 5.0f;
    m_data.lines[0].nodes = {node};
    m_writer.LineCount(1).Line(0, 3, 0, 0);
    // The distances from 5.0 are 0.008, 0 and 0.005, all within the tolerance, so the order in the
    // block decides.
    m_writer.Node(0, 0, 5.008f, 1, 1, 0, 1).Node(0, 1, 5.0f, 2, 2, 0, 1).Node(0, 2, 4.995f, 3, 3, 0, 1);
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(m_data.lines[0].nodes[0].layer, 1) << "the first within the tolerance, not the nearest";
}

TEST_F(SharedMemoryImport, TakesAllLinesTheDataSetHolds)
{
    // Index 2000 uses the last place of the per-line arrays, one line more than the 2000 passed to
    // AllocateAll. A limit set one too low would refuse this block.
    m_writer.LineCount(2001).Line(2000, 1, 42.0f, 0).Node(2000, 0, 1, 2, 3, 4, 5).SiteName(2000, u"last");
    EXPECT_EQ(Import(), 0);
    ASSERT_EQ(m_data.LineCount(), 2001);
    EXPECT_EQ(m_data.lines[2000].position, 42.0f);
    EXPECT_EQ(m_data.SiteLabelAt(2000).m_siteName, "last");
}

// Each case spoils one count in an otherwise acceptable block, mostly by one past the limit: 1025
// nodes against rows of 1024, or 51 against columns of 50.
TEST_F(SharedMemoryImport, RefusesCountsBeyondTheBlockOrTheDataSet)
{
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        {"line count 2002", 160, 2002},        {"negative line count", 160, -1},
        {"node count 1025", 164, 1025},        {"nodes per column 51", 42165236, 51},
        {"grid columns 2002", 42165240, 2002}, {"points 101", 44567556, 101},
        {"negative points", 44567556, -5},
    };
    for (const Case& c : cases) {
        m_writer.Reset();
        m_writer.LineCount(1).Line(0, 1, 0, 0);
        // Written after the valid counts, since two of the cases replace the line count at 160 and
        // one the node count at 164.
        m_writer.I32(c.offset, c.value);
        // Old contents are set up anew for each case, so a change made in one round cannot hide or
        // cause a failure in the next.
        m_data.lines.assign(1, LineOfOne());
        // An accepted import would set the dimension to 3, so a 2 afterwards shows that the
        // refusal came before this member was changed.
        m_data.dimension = 2;
        std::string folder = "/kept";
        EXPECT_EQ(Import(folder), COrvandelData::kRefused) << c.what;
        EXPECT_EQ(m_data.LineCount(), 1) << c.what;
        EXPECT_EQ(m_data.lines[0].nodes[0].x, 77.0f) << c.what;
        EXPECT_EQ(m_data.dimension, 2) << c.what;
        EXPECT_EQ(folder, "/kept") << c.what;
    }
}

// These counts fit the block's own arrays, so the refusals must come from the data set's allocated
// size.
TEST_F(SharedMemoryImport, RefusesCountsBeyondASmallerDataSet)
{
    COrvandelData3D small;
    small.AllocateAll(3, 4, 2);
    m_writer.LineCount(5);
    std::string folder;
    EXPECT_EQ(small.ImportSharedBlock(m_block, CBlockWriter::kSize, folder), COrvandelData::kRefused);
    m_writer.Reset();
    m_writer.LineCount(1).Line(0, 6, 0, 0);
    EXPECT_EQ(small.ImportSharedBlock(m_block, CBlockWriter::kSize, folder), COrvandelData::kRefused);
    m_writer.Reset();
    m_writer.Grid(4, 2);
    EXPECT_EQ(small.ImportSharedBlock(m_block, CBlockWriter::kSize, folder), COrvandelData::kRefused);
    // Overwrites both grid words, so no Reset is needed. That 3 nodes per column pass shows that
    // the 4 before was refused for its count and not for something else in the block.
    m_writer.Grid(3, 2);
    EXPECT_EQ(small.ImportSharedBlock(m_block, CBlockWriter::kSize, folder), 0);
}

TEST_F(SharedMemoryImport, RefusesABlockShorterThanItsLayout)
{
    std::string folder;
    // One missing byte is enough for a refusal, although no field set here lies near the end: the
    // size is checked against the whole layout.
    EXPECT_EQ(m_data.ImportSharedBlock(m_block, CBlockWriter::kSize - 1, folder), COrvandelData::kRefused);
    EXPECT_EQ(m_data.ImportSharedBlock(nullptr, 0, folder), COrvandelData::kRefused);
}

// The caller's folder is replaced when the block names an existing directory. For a missing path,
// a drive-letter path, an empty text or an unterminated one it keeps its value, and the import
// itself still succeeds.
TEST_F(SharedMemoryImport, FolderBecomesCurrentOnlyWhenItIsAnOwnDirectory)
{
    const std::string own = std::filesystem::temp_directory_path().string();
    struct Case {
        std::u16string text;
        bool terminated;
        std::string expected;
    } cases[] = {
        {Utf8ToUtf16(own), true, own},
        {u"/no/such/folder", true, "/kept"},
        {u"C:\\QuellionTemporalData", true, "/kept"},
        {u"", true, "/kept"},
        {Utf8ToUtf16(own) + std::u16string(600, u'a'), false, "/kept"}, // no zero in its 1112 bytes
    };
    for (const Case& c : cases) {
        m_writer.Reset();
        std::memset(m_block + 44566444, 0, 1112);
        // The 600 letters are cut so that the text fills exactly 556 units. One more would spill
        // into the point count and could get the block refused for another reason.
        std::u16string text = c.text.substr(0, 556);
        m_writer.Folder(text, c.terminated && text.size() < 556);
        std::string folder = "/kept";
        EXPECT_EQ(Import(folder), 0);
        EXPECT_EQ(folder, c.expected);
    }
}

// All 256 units are letters, yet 255 arrive: the last place is treated as the terminator's. The
// name in the next slot shows that reading does not run on into it.
TEST_F(SharedMemoryImport, SiteNameWithoutTerminatorKeeps255Units)
{
    m_writer.LineCount(1).SiteName(0, std::u16string(256, u'n'), false).SiteName(1, u"next");
    EXPECT_EQ(Import(), 0);
    EXPECT_EQ(m_data.SiteLabelAt(0).m_siteName, std::string(255, 'n'));
}

// The base class takes lines and nodes and returns the status, but its dimension stays 2, and the
// cell (1, 1) in the block leaves cellI at 0.
TEST_F(SharedMemoryImport, BaseLevelTakesNeitherLabelsNorGeoreference)
{
    COrvandelData base;
    base.Allocate(2000, 2000, 100);
    m_writer.Status(3)
        .GridSize(2, 2)
        .LineCount(1)
        .Line(0, 1, 4.0f, 0)
        .Node(0, 0, 1, 2, 3, 4, 5)
        .Cell(0, 1, 1);
    std::string folder;
    EXPECT_EQ(base.ImportSharedBlock(m_block, CBlockWriter::kSize, folder), 3);
    EXPECT_EQ(base.geoReference, nullptr);
    EXPECT_EQ(base.dimension, 2);
    ASSERT_EQ(base.LineCount(), 1);
    EXPECT_EQ(base.lines[0].nodes[0].value, 4.0f);
    EXPECT_EQ(base.lines[0].cellI, 0);
}

TEST(SharedMemoryHandOver, ImportsTheBlockOfAnotherProcessThroughItsName)
{
    const std::string name = UniqueBlockName();
    {
        // The sender goes out of scope before the import, as if its program had ended. A named
        // object stays until it is unlinked, so it can still be mapped below.
        CSharedMemory sender;
        ASSERT_TRUE(sender.Create(name, CBlockWriter::kSize));
        Send(sender, [](CBlockWriter& w) {
            w.Status(3).GridSize(2, 2).LineCount(1).Line(0, 1, 9.0f, 0).Cell(0, 1, 1);
        });
    }
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    std::string folder = "/kept";
    EXPECT_EQ(data.ImportSharedMemory(folder), -1) << "nothing mapped yet";
    std::string problem;
    ASSERT_TRUE(data.MapSharedMemory(name, &problem)) << problem;
    EXPECT_EQ(data.mapped, 1);
    EXPECT_EQ(data.ImportSharedMemory(folder), 3);
    EXPECT_EQ(data.lines[0].position, 9.0f);
    EXPECT_EQ(data.geoReference->CellPresent(1, 1), 1);
    // Later imports of the run reuse the mapping.
    EXPECT_EQ(data.ImportSharedMemory(folder), 3);
    EXPECT_TRUE(CSharedMemory::Unlink(name));
}

// The sibling program (or any process of the user) may shrink the block after Voxtra mapped it:
// reading the stale mapping past the new end would end Voxtra with a bus error.
TEST(SharedMemoryHandOver, ABlockShrunkAfterMappingIsRefusedAndMappedAfresh)
{
    const std::string name = UniqueBlockName();
    CSharedMemory sender;
    ASSERT_TRUE(sender.Create(name, CBlockWriter::kSize));
    Send(sender,
         [](CBlockWriter& w) { w.Status(3).GridSize(2, 2).LineCount(1).Line(0, 1, 9.0f, 0).Cell(0, 1, 1); });
    COrvandelData3D data;
    data.AllocateAll(2000, 2000, 100);
    ASSERT_TRUE(data.MapSharedMemory(name));
    // A second descriptor on the same object lets the test resize it behind the mapping's back;
    // ftruncate needs it open for writing.
    const int fd = shm_open(name.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    std::string folder = "/kept";
    EXPECT_EQ(data.ImportSharedMemory(folder), COrvandelData::kRefused);
    // The refusal also drops the mapping, so a later import needs a new MapSharedMemory first.
    EXPECT_EQ(data.mapped, 0);
    EXPECT_EQ(folder, "/kept");
    // Whole again, the block is mapped and read as before.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(CBlockWriter::kSize)), 0);
    ::close(fd);
    // Shrinking threw away the contents and the regrown part reads as zeros, so the block has to
    // be sent again.
    Send(sender,
         [](CBlockWriter& w) { w.Status(3).GridSize(2, 2).LineCount(1).Line(0, 1, 9.0f, 0).Cell(0, 1, 1); });
    ASSERT_TRUE(data.MapSharedMemory(name));
    EXPECT_EQ(data.ImportSharedMemory(folder), 3);
    EXPECT_EQ(data.lines[0].position, 9.0f);
    EXPECT_TRUE(CSharedMemory::Unlink(name));
}

TEST(SharedMemoryHandOver, NoBlockMeansNoImport)
{
    COrvandelData3D data;
    data.AllocateAll(10, 10, 10);
    EXPECT_FALSE(data.MapSharedMemory(UniqueBlockName()));
    EXPECT_EQ(data.mapped, 0);
    std::string folder = "/kept";
    // With nothing mapped the result is -1, and the dimension stays 2 because no parsing took
    // place.
    EXPECT_EQ(data.ImportSharedMemory(folder), -1);
    EXPECT_EQ(data.dimension, 2);

    const std::string name = UniqueBlockName();
    CSharedMemory small;
    ASSERT_TRUE(small.Create(name, 4096));
    EXPECT_FALSE(data.MapSharedMemory(name)) << "a block smaller than the layout";
    CSharedMemory::Unlink(name);
}

// Any process of the user may shrink the block while Voxtra parses it, which takes a while for a
// full block: the import is refused or sees the whole block, and never faults (SIGBUS ends the
// child here, as it would end Voxtra).
TEST(SharedMemoryHandOver, ABlockShrunkWhileItIsImportedNeverEndsTheProgram)
{
    // 400,000 nodes make the import long enough for the shrink to fall within it; with a few lines
    // it could be over before the other thread acts.
    constexpr int kLines = 400, kNodes = 1000;
    const std::string name = UniqueBlockName();
    CSharedMemory sender;
    ASSERT_TRUE(sender.Create(name, CBlockWriter::kSize));
    auto fill = [](CBlockWriter& w) {
        w.Status(3).GridSize(2, 2).LineCount(kLines).Cell(0, 1, 1);
        for (int m = 0; m < kLines; ++m) {
            w.Line(m, kNodes, float(m), 0);
            for (int k = 0; k < kNodes; ++k)
                w.Node(m, k, float(k), 10.0f, 1, 300.0f, 1.0f);
        }
    };
    // The body runs in a child process, so a bus error there fails this expectation and does not
    // end the test program. Exit codes 2, 3 and 4 tell which step went wrong.
    EXPECT_EXIT(
        {
            COrvandelData3D data;
            data.AllocateAll(2000, 2000, 100);
            const int fd = shm_open(name.c_str(), O_RDWR, 0);
            for (off_t shrunk : {off_t{0}, off_t{16}, off_t{24176}, off_t{30000000}}) {
                Send(sender, fill);
                if (!data.MapSharedMemory(name))
                    std::exit(2);
                // Shrunk from another thread as soon as the import has begun.
                std::atomic<bool> begun{false};
                std::thread shrinker([&] {
                    while (!begun)
                        std::this_thread::yield();
                    // The short wait lets the import get past its first steps; without it the
                    // shrink would often come before any parsing.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    (void)!ftruncate(fd, shrunk);
                });
                std::string folder = "/kept";
                begun = true;
                const int result = data.ImportSharedMemory(folder);
                // Joined before the block is grown again, since a late ftruncate would otherwise
                // undo the new size. The thread also uses `begun` by reference, which ends with
                // this round.
                shrinker.join();
                // Both outcomes are allowed because the timing varies: 3 if the import had the
                // whole block, kRefused if it noticed the shrink.
                if (result != 3 && result != COrvandelData::kRefused)
                    std::exit(3);
                // Back to full size for the next round, because MapSharedMemory turns down an
                // object smaller than the layout.
                if (ftruncate(fd, static_cast<off_t>(CBlockWriter::kSize)) != 0)
                    std::exit(4);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(CSharedMemory::Unlink(name));
}

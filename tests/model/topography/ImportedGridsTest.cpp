/*
 * Checks two readers that fill a CGridModel from files: binary aft records of three indices and a
 * value, and gridded topography given as text lines. Each test writes its input into a
 * CWorkingFolder, runs the reader and compares the returned count, the model's fields and the
 * recorded messages. For topography the file name is queued before the call, because the reader
 * asks the user for it. Refused or cancelled input must leave the model as it was.
 */
#include "model/topography/ImportedGrids.h"

#include "foundation/helpers/TopographyBuffer.h"
#include "model/ModelTestSupport.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

namespace
{

// Indices in a record count from 1, so the record (1, 1, 1) lands in Value(0, 0, 0).
std::string AftRecord(int i, int j, int k, float value)
{
    CByteBuilder b;
    b.I32(i).I32(j).I32(k).F32(value);
    return b.Bytes();
}

TEST(ReadAftFile, SizesAFreshModelFromTheLargestIndicesAndAppliesEveryRecord)
{
    CWorkingFolder folder;
    std::string bytes;
    // Each value spells its own indices, so a swapped axis or a shift by one shows: (3, 2, 4)
    // gives 300 + 20 + 4 = 324, expected at Value(2, 1, 3).
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j)
            for (int k = 1; k <= 4; ++k)
                bytes += AftRecord(i, j, k, static_cast<float>(100 * i + 10 * j + k));
    WriteBytes(folder.File("model.aft"), bytes);
    CGridModel model;
    int set = -1;
    EXPECT_EQ(model.ReadAftFile(folder.File("model.aft"), &set), 24);
    EXPECT_EQ(set, 24) << "a model made for the file takes every record";
    EXPECT_EQ(model.NX, 3);
    EXPECT_EQ(model.NY, 2);
    EXPECT_EQ(model.NZ, 4);
    EXPECT_EQ(model.modelNZ, 4);
    EXPECT_EQ(model.DX, 10.0f);
    EXPECT_EQ(model.DZ, 10.0f);
    EXPECT_EQ(model.Value(0, 0, 0), 111.0f);
    EXPECT_EQ(model.Value(2, 1, 3), 324.0f);
}

TEST(ReadAftFile, AWholeFileCountsNxNyNzRecordsWhateverItApplies)
{
    CWorkingFolder folder;
    CGridModel model;
    model.Allocate(2, 1, 2);
    for (int k = 0; k < 2; ++k)
        model.Value(0, 0, k) = model.Value(1, 0, k) = model.airValue;
    model.Value(1, 0, 1) = 3.0f;
    // Four records for 2 x 1 x 2 cells, three over air, and one more past the count.
    WriteBytes(folder.File("model.aft"), AftRecord(1, 1, 1, 5.0f) + AftRecord(2, 1, 1, 5.0f) +
                                             AftRecord(1, 1, 2, 5.0f) + AftRecord(2, 1, 2, 6.0f) +
                                             AftRecord(2, 1, 2, 7.0f));
    int set = -1;
    EXPECT_EQ(model.ReadAftFile(folder.File("model.aft"), &set), 4);
    EXPECT_EQ(set, 1) << "only the record of the one cell that is no air";
    // The fifth record names this cell too, with 7; the 6 shows that reading stops after 2 * 1 * 2
    // = 4 records.
    EXPECT_EQ(model.Value(1, 0, 1), 6.0f);
    EXPECT_EQ(model.Value(0, 0, 0), model.airValue);
}

TEST(ReadAftFile, AnExistingModelKeepsItsSizeAirAndCellsOutsideTheRecords)
{
    CWorkingFolder folder;
    CGridModel model;
    model.Allocate(2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                model.Value(i, j, k) = 1.0f;
    // The first record aims at this air cell. The indices 3 and 0 in later records lie just
    // outside the two cells of an axis, one on either side.
    model.Value(0, 0, 0) = model.airValue;
    WriteBytes(folder.File("model.aft"), AftRecord(1, 1, 1, 5.0f) + AftRecord(2, 2, 2, 6.0f) +
                                             AftRecord(3, 1, 1, 7.0f) + AftRecord(0, 1, 1, 8.0f) +
                                             AftRecord(1, 2, 1, 9.0f).substr(0, 10));
    // Four whole records read (the cut fifth is none), of which one reached a cell.
    int set = -1;
    EXPECT_EQ(model.ReadAftFile(folder.File("model.aft"), &set), 4);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(model.NX, 2);
    EXPECT_EQ(model.Value(0, 0, 0), model.airValue);
    EXPECT_EQ(model.Value(1, 1, 1), 6.0f);
    // The cut record named this cell; the old 1 shows that a partial record writes nothing.
    EXPECT_EQ(model.Value(0, 1, 0), 1.0f);
}

TEST(ReadAftFile, RefusesFilesThatGiveNoUsableSize)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"zero index", AftRecord(0, 1, 1, 1.0f)},
        {"beyond the cell limit", AftRecord(100000, 100000, 100000, 1.0f)},
    };
    for (const auto& [name, bytes] : cases) {
        WriteBytes(folder.File("bad.aft"), bytes);
        CGridModel model;
        // The whole message list is compared, so the previous case's message has to go first.
        ui.Clear();
        EXPECT_EQ(model.ReadAftFile(folder.File("bad.aft")), -1) << name;
        EXPECT_FALSE(model.IsAllocated()) << name;
        EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The aft file gives no usable model size."})
            << name;
    }
    CGridModel model;
    ui.Clear();
    EXPECT_EQ(model.ReadAftFile(folder.File("missing.aft")), -1);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"The file \"" + folder.File("missing.aft") +
                                                      "\" cannot be read: No such file or directory."});
}

TEST(ReadGriddedTopography, PositionsWithinOneUnitAreOneAndTheFirstNumberIsY)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    // y x z; x positions 0, 10, 20 with a stray 10.6 that joins 10; y positions 100, 105.
    WriteBytes(folder.File("topo.txt"), "100 0 1\n100 10 2\n100 20 3\n105 0 4\n105 10.6 5\n105 20 6\n"
                                        "105.5 10 9\n");
    CGridModel model;
    // Left over on purpose: a 7 x 7 map and a set flag, which reading a 3 x 2 grid has to replace
    // and reset.
    model.distanceMap.Allocate(7, 7, 3.0f);
    model.hasReliability = 1;
    CTopographyBuffer buffer;
    std::vector<std::string> drawn;
    ui.AnswerFileNext(folder.File("topo.txt"));
    const int n = ReadGriddedTopography(
        model, model.xmin, model.ymin,
        {[&](int, int, const std::string& text) { drawn.push_back(text); }, {}}, buffer);
    // The return value counts grid nodes, 3 * 2 = 6, while the message below tells the seven lines
    // read.
    EXPECT_EQ(n, 6);
    EXPECT_EQ(model.NX, 3);
    EXPECT_EQ(model.NY, 2);
    EXPECT_EQ(model.xmin, 0.0f);
    EXPECT_EQ(model.ymin, 100.0f);
    EXPECT_EQ(model.DX, 10.0f);
    EXPECT_EQ(model.DY, 5.0f);
    // The far edges lie one cell beyond the last position: 0 + 3 * 10 = 30 and 100 + 2 * 5 = 110.
    EXPECT_EQ(model.xmax, 30.0f);
    EXPECT_EQ(model.ymax, 110.0f);
    // Rows are x, columns y. The last line, 105.5 10 9, falls on the node that already holds 5,
    // and the 5 stays.
    const float expected[3][2] = {{1, 4}, {2, 5}, {3, 6}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(model.surfaceMap(i, j), expected[i][j]) << i << j;
    EXPECT_TRUE(model.MapFits(model.distanceMap));
    EXPECT_EQ(model.hasReliability, 0);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"n=7 nx=3 ny=2"});
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], "# of X positions = 3 # of Y positions = 2");
    EXPECT_EQ(ReadBytes("topography.txt"), "0 0.000000 \r\n1 10.000000 \r\n2 20.000000 \r\n"
                                           "0 100.000000 \r\n1 105.000000 \r\n");

    // x = 11.0 is a position of its own.
    WriteBytes(folder.File("topo2.txt"), "100 0 1\n100 10 2\n100 20 3\n100 11 4\n");
    // 10.6 joined 10 at a distance of 0.6; 11 is a full 1.0 away, so positions merge only below
    // one unit.
    ui.AnswerFileNext(folder.File("topo2.txt"));
    ReadGriddedTopography(model, model.xmin, model.ymin, {}, buffer);
    EXPECT_EQ(model.NX, 4);
}

TEST(ReadGriddedTopography, CancelOrAnUnusableFileLeavesTheModel)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CGridModel model;
    model.NX = 2;
    model.NY = 3;
    CTopographyBuffer buffer;
    // The 6 is 2 * 3, the size the model already had, so the count alone does not tell a caller
    // that nothing was read.
    EXPECT_EQ(ReadGriddedTopography(model, model.xmin, model.ymin, {}, buffer), 6); // cancelled
    std::string many;
    // One position more than the limit. The step of 2 keeps neighbours from merging, which would
    // bring the count back under it.
    for (int n = 0; n <= kMaxGridPositions; ++n)
        many += "0 " + std::to_string(2 * n) + " 1\n";
    WriteBytes(folder.File("many.txt"), many);
    ui.AnswerFileNext(folder.File("many.txt"));
    EXPECT_EQ(ReadGriddedTopography(model, model.xmin, model.ymin, {}, buffer), 6);
    // A single point gives one position per axis and hence no spacing.
    WriteBytes(folder.File("one.txt"), "5 5 5\n");
    ui.AnswerFileNext(folder.File("one.txt"));
    EXPECT_EQ(ReadGriddedTopography(model, model.xmin, model.ymin, {}, buffer), 6);
    EXPECT_EQ(model.NX, 2);
    EXPECT_FALSE(model.surfaceMap.Exists());
}

} // namespace

/*
 * Exercises CTraveltimeData from the gathering of stations and picks out of a section to the text
 * and binary files that carry them. The section helpers build input whose places and times can be
 * worked out by hand, and SmallSurvey supplies a common set of picks to the text file tests. The
 * collecting tests work on the global g_traveltimeData and count from zero, so they need an empty
 * start. User messages are read back from a CScriptedUserInteraction, which must exist before the
 * call. Stations are numbered from 0 in memory and from 1 in the text files. Where input is
 * refused, the record held before must survive.
 */
#include "model/traveltime/TraveltimeData.h"

#include "model/ModelTestSupport.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "support/ByteBuilder.h"
#include "support/FileBytes.h"
#include "support/ScriptedUserInteraction.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// A refraction section along a line from plan (100, 200) at distance 0 to (200, 200) at
// distance 100, so that with the origin (100, 150) a distance d lies at model (d, 50). The
// surface profile has node columns at 0, 10, 20 with elevations 50, 60, 40.
void MakeProfile(COrvandelData3D& section)
{
    section.dimension = 2;
    section.startDistance = 0.0f;
    section.startX = 100.0f;
    section.startY = 200.0f;
    section.endDistance = 100.0f;
    section.endX = 200.0f;
    section.endY = 200.0f;
    // Counts the intervals between node columns, so 2 goes with the three columns of nodes
    // assigned below.
    section.gridColumnCount = 2;
    section.gridNodeX.Assign(3, 1);
    section.gridNodeElevation.Assign(3, 1);
    const float x[] = {0, 10, 20}, z[] = {50, 60, 40};
    for (int c = 0; c < 3; ++c) {
        section.gridNodeX(c, 0) = x[c];
        section.gridNodeElevation(c, 0) = z[c];
    }
}

// Appends one shot line whose nodes are the traces, given as distance and time. The time goes in
// twice, as it is in elevation and times ten in value, so a test can tell which of the two was
// read as the pick time: 0.1 gives elevation 0.1 and value 1.0.
void AddShot(COrvandelData3D& section, float position, float depth,
             std::vector<std::pair<float, float>> traces)
{
    COrvandelData::Line line;
    line.position = position;
    line.secondCoordinate = depth;
    for (auto [x, time] : traces) {
        COrvandelData::Node node;
        node.x = x;
        node.elevation = time;
        node.value = time * 10.0f;
        line.nodes.push_back(node);
    }
    section.lines.push_back(line);
}

// The coordinates are compared as floats, within a few units in the last place; the flag must be
// exactly 0, as stations made from a section carry none.
void ExpectPoint(const CSurveyPoint& p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
    EXPECT_EQ(p.flag, 0);
}

// Runs four shots through the collection and checks the three lists it fills. A station 0.5 from a
// known one is taken as that one, while 1.0 apart makes a new one. A source's elevation is
// interpolated between the node columns and lessened by its depth. The call returns 1 on success.
TEST(CollectTraveltimeGeometry, PlacesDeduplicatesAndPicksAsTheSectionSays)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    COrvandelData3D section;
    MakeProfile(section);
    // The trace at 10 has time 0: it yields no pick but still registers its receiver, which is why
    // 10 gets number 1 ahead of 20.
    AddShot(section, 5.0f, 1.0f, {{0.0f, 0.1f}, {10.0f, 0.0f}, {20.0f, 0.3f}});
    // Both stations merge with known ones, yet the time 0.2 is added as a second pick for the pair
    // (0, 0). The time -1.0 gives none.
    AddShot(section, 5.5f, 1.0f, {{0.5f, 0.2f}, {10.0f, -1.0f}}); // same source, same receiver 0
    AddShot(section, 25.0f, 0.0f, {{10.0f, 0.4f}, {6.0f, 0.5f}}); // beyond the profile
    AddShot(section, 26.0f, 0.0f, {});                            // 1.0 apart: a source of its own
    // This count becomes the dataSet of the picks collected next: 3 here and 4 for the second file
    // below.
    g_dataSetTable.count = 3;

    CTraveltimeData& data = g_traveltimeData;
    ASSERT_EQ(data.CollectTraveltimeGeometry(section, 100.0f, 150.0f), 1);

    ASSERT_EQ(data.SourceCount(), 3);
    // Halfway between the columns at 0 and 10 the surface is 50 + (60 - 50) * 0.5 = 55, and the
    // depth 1 leaves 54.
    ExpectPoint(data.sources[0], 5.0f, 50.0f, 50.0f + 10.0f * 0.5f - 1.0f);
    // 25 and 26 lie past the last column at 20, so both sources get -1.0e6, the mark of an unknown
    // elevation.
    ExpectPoint(data.sources[1], 25.0f, 50.0f, -1.0e6f);
    ExpectPoint(data.sources[2], 26.0f, 50.0f, -1.0e6f);
    ASSERT_EQ(data.ReceiverCount(), 4);
    ExpectPoint(data.receivers[0], 0.0f, 50.0f, 50.0f);
    ExpectPoint(data.receivers[1], 10.0f, 50.0f, 60.0f);
    ExpectPoint(data.receivers[2], 20.0f, 50.0f, 40.0f); // the last node column counts
    // 6 lies inside the profile but on no node column, and a receiver's elevation is not
    // interpolated as a source's is.
    ExpectPoint(data.receivers[3], 6.0f, 50.0f, -1.0e6f);

    struct Expected {
        int source, receiver;
        float time;
        int shot, trace;
    };
    // Picks follow the shots and, within a shot, the traces. The members shot and trace keep the
    // places in the section, so trace 2 of shot 0 stays 2 although trace 1 gave no pick.
    const Expected expected[] = {
        {0, 0, 0.1f, 0, 0}, {0, 2, 0.3f, 0, 2}, {0, 0, 0.2f, 1, 0}, {1, 1, 0.4f, 2, 0}, {1, 3, 0.5f, 2, 1}};
    ASSERT_EQ(data.PickCount(), 5);
    for (size_t n = 0; n < std::size(expected); ++n) {
        const CPickRecord& pick = data.picks[n];
        EXPECT_EQ(pick.source, expected[n].source) << n;
        EXPECT_EQ(pick.receiver, expected[n].receiver) << n;
        EXPECT_FLOAT_EQ(pick.observedTime, expected[n].time) << n;
        EXPECT_EQ(pick.dataSet, 3);
        EXPECT_EQ(pick.shot, expected[n].shot) << n;
        EXPECT_EQ(pick.trace, expected[n].trace) << n;
        // A pick holds -1.0 here until a calculated time is read for it.
        EXPECT_EQ(pick.calculatedTime, -1.0f);
    }
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"# of sources=3 # of receivers=4 # of traveltimes=5"});

    // A second file appends, finding the stations it shares.
    COrvandelData3D again;
    MakeProfile(again);
    again.dataType = 3; // the time is the node value
    // 5.2 is 0.2 from source 0 and 20.3 is 0.3 from receiver 2, so no station is added. AddShot
    // stores 0.7 * 10 = 7.0 as the node value, which is the time expected below.
    AddShot(again, 5.2f, 1.0f, {{20.3f, 0.7f}});
    g_dataSetTable.count = 4;
    ASSERT_EQ(data.CollectTraveltimeGeometry(again, 100.0f, 150.0f), 1);
    EXPECT_EQ(data.SourceCount(), 3);
    EXPECT_EQ(data.ReceiverCount(), 4);
    ASSERT_EQ(data.PickCount(), 6);
    EXPECT_EQ(data.picks[5].source, 0);
    EXPECT_EQ(data.picks[5].receiver, 2);
    EXPECT_FLOAT_EQ(data.picks[5].observedTime, 7.0f);
    EXPECT_EQ(data.picks[5].dataSet, 4);
}

// Columns at 0, 0 and 20 leave an interval of no width, where interpolating would divide by zero.
// The first column's elevation counts: 50 less the depth 2 is 48.
TEST(CollectTraveltimeGeometry, TwoColumnsAtOneDistanceGiveTheirElevationNotNaN)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    COrvandelData3D section;
    MakeProfile(section);
    section.gridNodeX(1, 0) = 0.0f; // columns 0 and 1 both at distance 0
    AddShot(section, 0.0f, 2.0f, {});
    ASSERT_EQ(g_traveltimeData.CollectTraveltimeGeometry(section, 100.0f, 150.0f), 1);
    ASSERT_EQ(g_traveltimeData.SourceCount(), 1);
    EXPECT_EQ(g_traveltimeData.sources[0].z, 48.0f);
}

// With start and end distance both 0 there is no scale from distance to plan. The call then
// returns 0, unlike the -1 for a full table, tells the user once and leaves the three lists empty.
TEST(CollectTraveltimeGeometry, RefusesALineWithoutLengthInsteadOfPlacingAtNaN)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    COrvandelData3D section;
    MakeProfile(section);
    section.endDistance = section.startDistance;
    AddShot(section, 5.0f, 0.0f, {{0.0f, 0.1f}});
    EXPECT_EQ(g_traveltimeData.CollectTraveltimeGeometry(section, 0.0f, 0.0f), 0);
    EXPECT_EQ(g_traveltimeData.SourceCount(), 0);
    EXPECT_EQ(g_traveltimeData.ReceiverCount(), 0);
    EXPECT_EQ(g_traveltimeData.PickCount(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("same start and end distance"), std::string::npos);
}

// A section that does not fit leaves nothing behind: the call returns -1 and the counts are as
// before, even though the first shot alone would have fitted.
TEST(CollectTraveltimeGeometry, StopsAtTheSourceCapacityAndAddsNothingOfTheSection)
{
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    CTraveltimeData& data = g_traveltimeData;
    // These 199 sources lie at y = 0 from x = 1000 on, 10 apart, far from the section at y = 50.
    // None merges with another or with a shot, and one place of 200 is left.
    for (int n = 0; n < CTraveltimeData::kMaxSources - 1; ++n)
        ASSERT_TRUE(data.AppendSource({1000.0f + 10.0f * n, 0.0f, 0.0f, 0}));
    COrvandelData3D section;
    MakeProfile(section);
    AddShot(section, 5.0f, 0.0f, {{0.0f, 0.1f}});
    AddShot(section, 15.0f, 0.0f, {{10.0f, 0.1f}}); // the 201st source
    EXPECT_EQ(data.CollectTraveltimeGeometry(section, 100.0f, 150.0f), -1);
    EXPECT_EQ(data.SourceCount(), CTraveltimeData::kMaxSources - 1);
    EXPECT_EQ(data.ReceiverCount(), 0);
    EXPECT_EQ(data.PickCount(), 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("Too many sources"), std::string::npos);
    // With one place left, at most one of the two appends can succeed.
    EXPECT_FALSE(data.AppendSource({}) && data.AppendSource({}));

    // The same for a full receiver table, with the section's new source taken back too.
    ui.Clear();
    // This names the same global record as data above; the assignment that follows empties it
    // before the receivers are filled in directly.
    CTraveltimeData& full = g_traveltimeData;
    full = CTraveltimeData();
    // All of them lie at (-500, -500), far from the section's receiver at (0, 50), so that one
    // cannot merge and needs a place the table does not have.
    full.receivers.assign(CTraveltimeData::kMaxReceivers, CSurveyPoint{-500.0f, -500.0f, 0.0f, 0});
    COrvandelData3D more;
    MakeProfile(more);
    AddShot(more, 5.0f, 0.0f, {{0.0f, 0.1f}});
    EXPECT_EQ(full.CollectTraveltimeGeometry(more, 100.0f, 150.0f), -1);
    EXPECT_EQ(full.SourceCount(), 0);
    EXPECT_EQ(full.ReceiverCount(), CTraveltimeData::kMaxReceivers);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].find("Too many receivers"), std::string::npos);
}

// A source below -100000 takes the elevation of the receiver nearest in plan among those with a
// known one. A receiver at -1.0e6 is passed over even at distance 0, or its mark would merely be
// copied to the source.
TEST(SnapSourceElevations, GivesUnknownSourcesTheNearestKnownReceiverElevation)
{
    CTraveltimeData data;
    data.receivers = {{0, 0, -1.0e6f, 0}, // nearest to the first source, but unknown
                      {3, 0, 12.0f, 0},   // tied with the next one: the first wins
                      {-3, 0, 14.0f, 0},
                      {50, 0, 30.0f, 0}};
    data.sources = {{0, 0, -1.0e6f, 0},     // snapped to 12
                    {0, 0, -100000.0f, 0},  // not below -100000: left alone
                    {49, 0, -100001.0f, 0}, // snapped to 30
                    {1, 1, 5.0f, 0}};       // known: left alone
    data.SnapSourceElevations();
    EXPECT_EQ(data.sources[0].z, 12.0f);
    EXPECT_EQ(data.sources[1].z, -100000.0f);
    EXPECT_EQ(data.sources[2].z, 30.0f);
    EXPECT_EQ(data.sources[3].z, 5.0f);

    // With no known receiver there is nothing to take, and the source keeps its -1.0e6.
    CTraveltimeData none;
    none.receivers = {{0, 0, -1.0e6f, 0}};
    none.sources = {{0, 0, -1.0e6f, 0}};
    none.SnapSourceElevations();
    EXPECT_EQ(none.sources[0].z, -1.0e6f);
}

// Two sources, three receivers and four picks on different pairs, in 0-based numbers. The pairs
// (0, 1) and (1, 0) have no pick, calculatedTime stays at its default of -1.0, and the second
// source has the unknown elevation.
CTraveltimeData SmallSurvey()
{
    CTraveltimeData data;
    data.sources = {{1.5f, 2.0f, 30.25f, 0}, {-4.0f, 0.0f, -1.0e6f, 0}};
    data.receivers = {{0.0f, 0.0f, 10.0f, 0}, {10.125f, 0.5f, 11.0f, 0}, {20.0f, 1.0f, 12.5f, 0}};
    auto pick = [](int s, int r, float t) {
        CPickRecord p;
        p.source = s;
        p.receiver = r;
        p.observedTime = t;
        return p;
    };
    data.picks = {pick(0, 0, 0.0125f), pick(0, 2, 0.05f), pick(1, 1, 0.03f), pick(1, 2, 0.04f)};
    return data;
}

// Lines end in a blank and CR LF, numbers count from 1 and reals have six decimals, so the pick
// (0, 2) of 0.05 becomes 1 3 0.050000. The two station tables have their count in front but the
// picks have none, so a reader must find their end by itself.
TEST(WriteObsFile, WritesTheObsFormatByteForByte)
{
    CWorkingFolder folder;
    const CTraveltimeData data = SmallSurvey();
    ASSERT_TRUE(data.WriteObsFile(folder.File("obs.dat")));
    const std::string expected = "2 \r\n"
                                 "1 1.500000 2.000000 30.250000 \r\n"
                                 "2 -4.000000 0.000000 -1000000.000000 \r\n"
                                 "3 \r\n"
                                 "1 0.000000 0.000000 10.000000 \r\n"
                                 "2 10.125000 0.500000 11.000000 \r\n"
                                 "3 20.000000 1.000000 12.500000 \r\n"
                                 "1 1 0.012500 \r\n"
                                 "1 3 0.050000 \r\n"
                                 "2 2 0.030000 \r\n"
                                 "2 3 0.040000 \r\n";
    EXPECT_EQ(ReadBytes(folder.File("obs.dat")), expected);
    // The file cannot be opened in a folder that does not exist, and this has to come back as
    // false.
    EXPECT_FALSE(data.WriteObsFile(folder.File("no-such-folder/obs.dat")));
}

// CR LF, LF, a tab and a leading blank all serve as separators. The comparison lines go by pick
// and then by triple, not in file order: 2 3 is second in the file but last in the comparison. The
// pair 1 1 occurs twice and gives two lines.
TEST(ReadCalculatedTraveltimes, LastTripleWinsAndEachMatchGivesAComparisonLine)
{
    // The comparison file is written under a bare name and looked for in this folder, so the
    // folder has to be set up before the call.
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CTraveltimeData data = SmallSurvey();
    // Pairs 1-based; 9 9 matches no pick; the last triple has no line end.
    WriteBytes(folder.File("calc.txt"), "1 1 0.5\r\n2 3 0.7\n 1 1\t0.6\n9 9 1.0\n1 3 0.8");
    // Three of the four picks meet a triple; the count shown is of the triples.
    EXPECT_EQ(data.ReadCalculatedTraveltimes(folder.File("calc.txt"), 1), 3);
    // 1 1 is the pick (0, 0), 1 3 is (0, 2) and 2 3 is (1, 2). No triple names 2 2, so picks[2]
    // keeps its -1.0.
    EXPECT_FLOAT_EQ(data.picks[0].calculatedTime, 0.6f);
    EXPECT_FLOAT_EQ(data.picks[1].calculatedTime, 0.8f);
    EXPECT_EQ(data.picks[2].calculatedTime, -1.0f);
    EXPECT_FLOAT_EQ(data.picks[3].calculatedTime, 0.7f);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"# of calculated traveltime = 5"});
    // Running number, 0-based source and receiver, calculated time, observed time.
    EXPECT_EQ(ReadBytes(folder.File("traveltime_comparison.txt")), "0 0 0 0.500000 0.012500 \r\n"
                                                                   "1 0 0 0.600000 0.012500 \r\n"
                                                                   "2 0 2 0.800000 0.050000 \r\n"
                                                                   "3 1 2 0.700000 0.040000 \r\n");
}

TEST(ReadCalculatedTraveltimes, ReadsAtMostSourcesTimesReceiversTriplesAndStopsAtAnIncompleteOne)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CTraveltimeData data = SmallSurvey(); // 2 x 3 = 6 triples at most
    // Seven triples meet a limit of six: the seventh is not read, so the pick ends with 6 and not
    // 7.
    WriteBytes(folder.File("many.txt"), "1 1 1\n1 1 2\n1 1 3\n1 1 4\n1 1 5\n1 1 6\n1 1 7\n");
    EXPECT_EQ(data.ReadCalculatedTraveltimes(folder.File("many.txt"), 0), 1); // six triples, one pick
    EXPECT_EQ(ui.Messages().back(), "# of calculated traveltime = 6");
    EXPECT_FLOAT_EQ(data.picks[0].calculatedTime, 6.0f);
    // The second argument was 0, which asks for no comparison file.
    EXPECT_FALSE(std::filesystem::exists(folder.File("traveltime_comparison.txt")));

    // The x ends the reading after one triple, and 1 3 9 behind it is not reached. What was read
    // before still counts, so the result is 1 and not a failure.
    WriteBytes(folder.File("broken.txt"), "1 1 1.5\n2 2 x\n1 3 9\n");
    EXPECT_EQ(data.ReadCalculatedTraveltimes(folder.File("broken.txt"), 0), 1);
    EXPECT_EQ(ui.Messages().back(), "# of calculated traveltime = 1");
    // A missing file tells why, once, and no count.
    const size_t told = ui.Messages().size();
    EXPECT_EQ(data.ReadCalculatedTraveltimes(folder.File("missing.txt"), 0), -1);
    ASSERT_EQ(ui.Messages().size(), told + 1);
    EXPECT_EQ(ui.Messages().back(),
              "The file \"" + folder.File("missing.txt") + "\" cannot be read: No such file or directory.");
    EXPECT_FLOAT_EQ(data.picks[0].calculatedTime, 1.5f); // the broken file's, kept
}

// Compares the reader with a plain double loop. 60 picks on 5 x 5 = 25 pairs must repeat some
// pairs, and 25 triples are just as many as may be read, so none is cut off.
TEST(ReadCalculatedTraveltimes, MatchesAsAScanOfEveryPickAgainstEveryTripleWould)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    // The fixed seed makes a run repeatable, but how the distribution maps the numbers is up to
    // the standard library. That is why the test checks further down that some picks match and
    // some do not.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> station(0, 4);
    CTraveltimeData data;
    data.sources.resize(5);
    data.receivers.resize(5);
    for (int n = 0; n < 60; ++n) {
        CPickRecord pick;
        pick.source = station(random);
        pick.receiver = station(random);
        pick.observedTime = static_cast<float>(n);
        data.picks.push_back(pick);
    }
    struct Triple {
        int s, r;
        float t;
    };
    std::vector<Triple> triples;
    std::string text;
    for (int n = 0; n < 25; ++n) {
        // The times are multiples of 0.25 up to 6, which six decimals and a float hold exactly, so
        // the results can be compared without a tolerance.
        triples.push_back({station(random) + 1, station(random) + 1, 0.25f * static_cast<float>(n)});
        text += std::to_string(triples.back().s) + " " + std::to_string(triples.back().r) + " " +
                std::to_string(triples.back().t) + "\n";
    }
    WriteBytes(folder.File("calc.txt"), text);
    // Copied before the read, so both records start from the same picks without calculated times.
    CTraveltimeData oracle = data;
    std::string lines;
    int matches = 0, matchedPicks = 0;
    // Picks outside and triples inside give the order of the comparison lines, and the last triple
    // of a pair wins because each match overwrites the time. The number matches runs on through
    // all picks, while matchedPicks counts a pick once however many triples it met.
    for (CPickRecord& pick : oracle.picks) {
        bool met = false;
        for (const Triple& t : triples)
            if (t.s - 1 == pick.source && t.r - 1 == pick.receiver) {
                met = true;
                pick.calculatedTime = t.t;
                char line[128];
                std::snprintf(line, sizeof line, "%d %d %d %f %f \r\n", matches++, pick.source, pick.receiver,
                              t.t, pick.observedTime);
                lines += line;
            }
        matchedPicks += met ? 1 : 0;
    }
    ASSERT_GT(matchedPicks, 0);
    ASSERT_LT(matchedPicks, 60);
    ASSERT_EQ(data.ReadCalculatedTraveltimes(folder.File("calc.txt"), 1), matchedPicks);
    for (size_t n = 0; n < data.picks.size(); ++n)
        EXPECT_EQ(data.picks[n].calculatedTime, oracle.picks[n].calculatedTime) << n;
    EXPECT_EQ(ReadBytes(folder.File("traveltime_comparison.txt")), lines);
}

// A traveltime block: 1 source, 1 receiver, 1 pick, 2 points; 16-byte points from version 3.
std::string Block(int version)
{
    // In version 3 the counts lie at bytes 0 (sources), 20 (receivers), 40 (picks) and 72 (points)
    // of a block of 108 bytes: a point takes 16 and a pick 28. The refusal test patches the counts
    // at these offsets, so a change here has to be carried over there.
    CByteBuilder b;
    // Without the flag a point is 12 bytes, which makes the version 2 block 92 bytes long.
    auto point = [&](float x, float y, float z, int flag) {
        b.F32(x).F32(y).F32(z);
        if (version > 2)
            b.I32(flag);
    };
    b.I32(1);
    point(1, 2, 3, 0);
    b.I32(1);
    point(4, 5, 6, 0);
    // The pick count 1, then one pick: two station numbers 0, the time 0.25, dataSet 1, two more
    // whole numbers and the calculated time 0.5.
    b.I32(1).I32(0).I32(0).F32(0.25f).I32(1).I32(2).I32(3).F32(0.5f);
    b.I32(2);
    point(7, 8, 9, 1);
    point(10, 11, 12, 0);
    return b.Bytes();
}

// Both blocks go into the same record, so the second read also shows that the first one's content
// is replaced. AtEnd proves that the record size fitted the version, as a wrong size would leave
// bytes over or run short.
TEST(TraveltimeReadFromFile, ReadsBothPointFormsAndCountsFlaggedPointsOfTheLastBlock)
{
    CTraveltimeData data;
    CBinaryReader v3(Block(3));
    ASSERT_TRUE(data.ReadFromFile(v3, 3));
    EXPECT_TRUE(v3.AtEnd());
    ASSERT_EQ(data.PointCount(), 2);
    EXPECT_EQ(data.flaggedPointCount, 1);
    EXPECT_EQ(data.points[0].flag, 1);
    ASSERT_EQ(data.PickCount(), 1);
    EXPECT_EQ(data.picks[0].dataSet, 1);
    EXPECT_EQ(data.picks[0].calculatedTime, 0.5f);
    EXPECT_EQ(data.receivers[0].z, 6.0f);

    // 12-byte records carry no flag: the points are ordinary ones, whatever was there before.
    CBinaryReader v2(Block(2));
    ASSERT_TRUE(data.ReadFromFile(v2, 2));
    EXPECT_TRUE(v2.AtEnd());
    EXPECT_EQ(data.flaggedPointCount, 0);
    EXPECT_EQ(data.points[0].flag, 0);
    EXPECT_EQ(data.points[1].x, 10.0f);
}

// Two bytes are too few for the 4-byte source count. This is no failure: the read returns true
// with sources, receivers and picks emptied, and the two points of the earlier read stay.
TEST(TraveltimeReadFromFile, ABlockEndingBeforeItsCountEmptiesTheStationsAndKeepsThePoints)
{
    CTraveltimeData data;
    CBinaryReader full(Block(3));
    ASSERT_TRUE(data.ReadFromFile(full, 3));
    // The length is given because the second byte is zero, where a plain C string would end.
    CBinaryReader shortBlock(std::string("\x01\x00", 2));
    EXPECT_TRUE(data.ReadFromFile(shortBlock, 3));
    EXPECT_EQ(data.SourceCount(), 0);
    EXPECT_EQ(data.ReceiverCount(), 0);
    EXPECT_EQ(data.PickCount(), 0);
    EXPECT_EQ(data.PointCount(), 2);
}

// A refused block must leave the record as it was, so nothing may replace it before the whole
// block has been read: the last case falls short only in its final four bytes.
TEST(TraveltimeReadFromFile, RefusesCountsBeyondCapacityOrBytesAndKeepsTheRecord)
{
    const std::string good = Block(3);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Overwrites one count of the good block but leaves the length alone, so the count no longer
    // fits the bytes behind it.
    auto patched = [&](size_t offset, int32_t value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    // Three picks need 84 bytes where 64 follow the count, three points need 48 where 32 follow,
    // and 1000 receivers need 16000 where 84 follow.
    const Case cases[] = {
        {"201 sources", patched(0, 201)},
        {"negative sources", patched(0, -1)},
        {"receivers past the end", patched(20, 1000)},
        {"picks beyond capacity", patched(40, CTraveltimeData::kMaxPicks + 1)},
        {"picks past the end", patched(40, 3)},
        {"points past the end", patched(72, 3)},
        {"cut inside the points", good.substr(0, good.size() - 4)},
    };
    for (const Case& c : cases) {
        CTraveltimeData data;
        // A source at 9, which the block does not contain, shows whether the old record survived.
        data.sources = {{9, 9, 9, 0}};
        CBinaryReader file(c.bytes);
        EXPECT_FALSE(data.ReadFromFile(file, 3)) << c.name;
        ASSERT_EQ(data.SourceCount(), 1) << c.name;
        EXPECT_EQ(data.sources[0].x, 9.0f) << c.name;
        EXPECT_EQ(data.PickCount(), 0) << c.name;
    }
}

} // namespace

// The generator leaves its survey both in g_traveltimeData and as obs.dat in the working folder,
// so the two can be compared. 14 sources and 32 receivers give 448 picks, exactly the limit of
// sources times receivers.
TEST(ReadObsFile, ReadsAGeneratorsObsDatBackWithItsCountsAndValues)
{
    CWorkingFolder folder;
    CFreshRecords fresh;
    CScriptedUserInteraction ui;
    CGridModel model;
    model.CreateSimpleRefractionModelSmaller(0);
    const CTraveltimeData written = g_traveltimeData;
    CTraveltimeData read;
    ASSERT_EQ(read.ReadObsFile(folder.File("obs.dat")), written.PickCount());
    ASSERT_EQ(read.SourceCount(), 14);
    ASSERT_EQ(read.ReceiverCount(), 32);
    ASSERT_EQ(read.PickCount(), 14 * 32);
    // The file holds six decimals.
    for (int n = 0; n < read.SourceCount(); ++n) {
        EXPECT_NEAR(read.sources[size_t(n)].x, written.sources[size_t(n)].x, 1e-5);
        EXPECT_NEAR(read.sources[size_t(n)].z, written.sources[size_t(n)].z, 1e-5);
    }
    for (int n = 0; n < read.PickCount(); ++n) {
        EXPECT_EQ(read.picks[size_t(n)].source, written.picks[size_t(n)].source);
        EXPECT_EQ(read.picks[size_t(n)].receiver, written.picks[size_t(n)].receiver);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

// Without a line break, 0.75 could be the start of a longer number cut short, so such a last line
// is dropped, without a message. Blank lines at the end add nothing either.
TEST(ReadObsFile, TheLastPickLineCountsOnlyWithItsLineBreak)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    // One source and two receivers allow 1 * 2 = 2 picks. The first is already here, so the tail
    // decides only about the second.
    const std::string head = "1 \n1 0 0 5 \n2 \n1 1 0 6 \n2 2 0 7 \n1 1 0.5 \n";
    struct Case {
        const char* tail;
        int picks;
    } cases[] = {{"1 2 0.75 \n", 2}, {"1 2 0.75\n", 2}, {"1 2 0.75", 1}, {"1 2", 1}, {"", 1}, {"\n\n  ", 1}};
    for (const Case& c : cases) {
        WriteBytes(folder.File("obs.dat"), head + c.tail);
        CTraveltimeData data;
        EXPECT_EQ(data.ReadObsFile(folder.File("obs.dat")), c.picks) << c.tail;
        ASSERT_EQ(data.PickCount(), c.picks);
        EXPECT_EQ(data.picks[0].source, 0);
        EXPECT_EQ(data.picks[0].receiver, 0);
        EXPECT_FLOAT_EQ(data.picks[0].observedTime, 0.5f);
        if (c.picks == 2) {
            EXPECT_EQ(data.picks[1].receiver, 1);
            EXPECT_FLOAT_EQ(data.picks[1].observedTime, 0.75f);
        }
        EXPECT_FLOAT_EQ(data.receivers[1].x, 2.0f);
        EXPECT_FLOAT_EQ(data.receivers[1].z, 7.0f);
    }
    EXPECT_TRUE(ui.Messages().empty());
}

// The first file may hold 1 * 1 = 1 pick, so the lines with 0.6 and 0.7 are ignored. The second
// has no source, which makes the limit 0: its pick line is not taken, the receiver is kept, and
// the result 0 is no failure.
TEST(ReadObsFile, StopsAtSourcesTimesReceiversAndReadsNoPicksWithoutStations)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    CTraveltimeData data;
    WriteBytes(folder.File("a.dat"), "1 \n1 0 0 0 \n1 \n1 0 0 0 \n1 1 0.5 \n1 1 0.6 \n1 1 0.7 \n");
    EXPECT_EQ(data.ReadObsFile(folder.File("a.dat")), 1);
    WriteBytes(folder.File("b.dat"), "0 \n1 \n1 0 0 0 \n1 1 0.5 \n");
    EXPECT_EQ(data.ReadObsFile(folder.File("b.dat")), 0);
    EXPECT_EQ(data.SourceCount(), 0);
    EXPECT_EQ(data.ReceiverCount(), 1);
}

TEST(ReadObsFile, ABadFileIsRefusedWholeWithAMessage)
{
    CWorkingFolder folder;
    CScriptedUserInteraction ui;
    std::string sources201 = "201 \n";
    for (int n = 1; n <= 201; ++n)
        sources201 += Sprintf("%d 0 0 0 \n", n);
    std::string receivers50001 = "1 \n1 0 0 0 \n50001 \n";
    const std::string cases[] = {
        sources201 + "1 \n1 0 0 0 \n1 1 0.5 \n",
        receivers50001,
        "2 \n1 0 0 0 \n2 0 0 0 \n2 \n1 0 0 0 \n2 0 0 0 \n1 3 0.5 \n", // receiver Nr + 1
        "2 \n1 0 0 0 \n2 0 0 0 \n2 \n1 0 0 0 \n2 0 0 0 \n0 1 0.5 \n", // source 0
        "2 \n1 0 0 0 \n2 0 0",                                        // cut source table
        "1 \n1 0 0 0 \n2 \n1 0 0 0 \n",                               // cut receiver table
        "1 \n1 0 0 0 \n1 \n1 0 0 0 \n1 x 0.5 \n",                     // a pick line not of three numbers
        "-1 \n",
        "",
    };
    // Filled beforehand, so the counts show whether a refused file replaced anything: 2 sources, 3
    // receivers and 4 picks have to remain.
    CTraveltimeData data = SmallSurvey();
    const CTraveltimeData before = data;
    for (const std::string& text : cases) {
        WriteBytes(folder.File("obs.dat"), text);
        // Cleared for each file, so that a size of 1 means one message for this refusal alone.
        ui.Clear();
        EXPECT_EQ(data.ReadObsFile(folder.File("obs.dat")), -1) << text.substr(0, 40);
        EXPECT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(data.SourceCount(), before.SourceCount());
        EXPECT_EQ(data.ReceiverCount(), before.ReceiverCount());
        EXPECT_EQ(data.PickCount(), before.PickCount());
    }
    ui.Clear();
    EXPECT_EQ(data.ReadObsFile(folder.File("missing.dat")), -1);
    EXPECT_EQ(ui.Messages().size(), 1u);
}

/*
 * Tests the text form of a boring: a header line with the line index and four counts, followed by
 * depth and N-value pairs, soil layers and two lists of number triples. The header drives the
 * reading, since each count says how many entries follow before the next part begins. Entries
 * beyond the fixed capacities are therefore read past and dropped, which keeps the following parts
 * and the next boring in step. The writer cuts to the same capacities and puts the reduced counts
 * in the header.
 */
#include "survey/records/Nvalue.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

namespace
{

std::string Written(const CNvalue& boring)
{
    std::string path = JoinPath(HomeFolder(), "boring.txt");
    CTextWriter out(path);
    boring.WriteText(out);
    // Closing comes before reading the file back, because the writer may still hold text in its
    // buffer.
    EXPECT_TRUE(out.Close());
    return ReadBytes(path);
}

CNvalue Sample()
{
    // The four parts hold 2, 1, 1 and 2 entries, so the counts in the header can be told apart
    // from their neighbours in most places.
    CNvalue boring;
    boring.m_lineIndex = 2;
    boring.m_position = 10.5f;
    boring.m_secondValue = 1.25f;
    boring.m_pairs = {{1.0f, 3.0f}, {2.0f, 12.5f}};
    auto layer = std::make_unique<CGeologicalDataInformationBoring>();
    layer->m_soilSymbol = "Sg";
    layer->m_soilName = "sand";
    layer->m_depth = 4.5f;
    boring.m_soilLayers.push_back(std::move(layer));
    boring.m_list1 = {{1, 2, 3}};
    boring.m_list2 = {{4, 5, 6}, {7, 8, 9}};
    return boring;
}

TEST(Nvalue, WriteText_WritesTheBlockInItsOrder)
{
    // The header holds the line index 2, the counts 2 1 1 2, the position and the second value,
    // then the starred title. The single layer takes five lines and its unset colours appear as
    // 255.
    EXPECT_EQ(Written(Sample()),
              "2 2 1 1 2 10.500000 1.250000 **************** Boring information **************** \r\n"
              " 1.000000 3.000000 \r\n"
              " 2.000000 12.500000 \r\n"
              "1 \r\n0.000000 \r\n255 255 255 255 255 255 \r\n,,,Sg,sand, \r\n4.500000\r\n"
              "1.000000 2.000000 3.000000 \r\n"
              "4.000000 5.000000 6.000000 \r\n"
              "7.000000 8.000000 9.000000 \r\n");
}

TEST(Nvalue, TextRoundTrip_RestoresTheBoringAndTheNextBlockFollows)
{
    CNvalue second = Sample();
    second.m_lineIndex = -1;
    second.m_pairs.clear();
    second.m_list1.clear();
    second.m_soilLayers[0]->m_depth = 9.0f;
    CLineReader in;
    // Two blocks and a plain line in one text show whether reading stops exactly at the end of
    // each block.
    in.SetText(Written(Sample()) + Written(second) + "after\n");
    CNvalue read;
    ASSERT_EQ(read.ReadText(in), 2);
    // A header line that contains the stars is kept whole as the name, numbers included.
    EXPECT_EQ(read.m_name.substr(0, 6), "2 2 1 ");
    EXPECT_EQ(read.m_lineIndex, 2);
    EXPECT_EQ(read.m_position, 10.5f);
    EXPECT_EQ(read.m_secondValue, 1.25f);
    ASSERT_EQ(read.m_pairs.size(), 2u);
    EXPECT_EQ(read.m_pairs[1].depth, 2.0f);
    EXPECT_EQ(read.m_pairs[1].nValue, 12.5f);
    ASSERT_EQ(read.m_soilLayers.size(), 1u);
    EXPECT_EQ(read.m_soilLayers[0]->m_soilSymbol, "Sg");
    EXPECT_EQ(read.m_soilLayers[0]->m_depth, 4.5f);
    ASSERT_EQ(read.m_list1.size(), 1u);
    EXPECT_EQ(read.m_list1[0].c, 3.0f);
    ASSERT_EQ(read.m_list2.size(), 2u);
    EXPECT_EQ(read.m_list2[1].a, 7.0f);

    // A boring without pairs: its first soil layer line is not taken for the rest of a pair line.
    CNvalue next;
    // The result is the pair count, so 0 is also what a valid boring without pairs returns and
    // cannot serve as a sign of failure.
    EXPECT_EQ(next.ReadText(in), 0);
    EXPECT_EQ(next.m_lineIndex, -1);
    ASSERT_EQ(next.m_soilLayers.size(), 1u);
    EXPECT_EQ(next.m_soilLayers[0]->m_soilName, "sand");
    EXPECT_EQ(next.m_soilLayers[0]->m_depth, 9.0f);
    EXPECT_EQ(next.m_list2.size(), 2u);
    std::string line;
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, "after");
}

TEST(Nvalue, ReadText_HeaderVariants)
{
    struct Case {
        const char* text;
        int pairs;
        int32_t lineIndex;
        const char* name;
        size_t list1;
    };
    // With "*** 4" no number stands before the stars, so the line index stays -1. In the case with
    // spread pairs the header announces three, but the five numbers give only (1, 2) and (3, 4);
    // the 5 has no partner and is dropped.
    const Case cases[] = {
        // A name line without "***": the numbers come from the next line.
        {"Boring B-1\n3 1 0 0 0 5.0 0.0\n 1 2 \n", 1, 3, "Boring B-1", 0},
        // Only the line index: every count is 0.
        {"*** 4\n1 2\n", 0, -1, "*** 4", 0},
        {"4 *** boring\n", 0, 4, "4 *** boring", 0},
        // Counts missing after the first two are 0.
        {"5 1 ***\n 7 8 \n1 2 3\n", 1, 5, "5 1 ***", 0},
        // Pairs spread over lines are read across line ends; the pair count is what was read.
        {"1 3 0 1 0 0 0 ***\n 1\n 2 3 4 \n 5\n", 2, 1, "1 3 0 1 0 0 0 ***", 0},
        // Negative counts read nothing.
        {"1 -5 -1 -7 -9 0 0 ***\n1 2 3\n", 0, 1, "1 -5 -1 -7 -9 0 0 ***", 0},
    };
    for (const Case& c : cases) {
        CLineReader in;
        in.SetText(c.text);
        CNvalue boring;
        EXPECT_EQ(boring.ReadText(in), c.pairs) << c.text;
        EXPECT_EQ(static_cast<int>(boring.m_pairs.size()), c.pairs) << c.text;
        EXPECT_EQ(boring.m_name, c.name) << c.text;
        EXPECT_EQ(boring.m_list1.size(), c.list1) << c.text;
        EXPECT_EQ(boring.m_lineIndex, c.lineIndex) << c.text;
    }
}

TEST(Nvalue, ReadText_KeepsNoMoreThanTheCapacitiesAndStaysAligned)
{
    // The counts exceed the capacities of 300 pairs, 100 layers and 200 triples by one or two. The
    // second list has a single entry, which can only be found if all the surplus was read.
    std::string text = "0 302 101 201 1 0 0 ***\n";
    for (int k = 0; k < 302; ++k)
        text += " " + std::to_string(k) + " 1 \n";
    for (int k = 0; k < 101; ++k)
        text += "1 \n0 \n0 0 0 0 0 0 \n,,,S" + std::to_string(k) + ",, \n" + std::to_string(k) + "\n";
    for (int k = 0; k < 201; ++k)
        text += "1 1 " + std::to_string(k) + " \n";
    text += "7 8 9 \n";
    CLineReader in;
    in.SetText(text);
    CNvalue boring;
    // The result counts the pairs read, 302, and not the 300 that are kept.
    EXPECT_EQ(boring.ReadText(in), 302);
    ASSERT_EQ(boring.m_pairs.size(), CNvalue::kPairCapacity);
    // Depths are numbered from 0, so 299 as the last one proves that the first 300 were kept and
    // not the last.
    EXPECT_EQ(boring.m_pairs.back().depth, 299.0f);
    ASSERT_EQ(boring.m_soilLayers.size(), CNvalue::kSoilLayerCapacity);
    EXPECT_EQ(boring.m_soilLayers.back()->m_soilSymbol, "S99");
    ASSERT_EQ(boring.m_list1.size(), CNvalue::kListCapacity);
    EXPECT_EQ(boring.m_list1.back().c, 199.0f);
    // What lay beyond the capacities was read past, so the second list is where it belongs.
    ASSERT_EQ(boring.m_list2.size(), 1u);
    EXPECT_EQ(boring.m_list2[0].a, 7.0f);
}

TEST(Nvalue, ReadText_StopsAtTheEndOfTheText)
{
    CLineReader in;
    // The counts are the largest 32-bit number. Reading has to end with the text, and the
    // announced counts must not be used to reserve memory. The lone 3 makes no pair, so one pair
    // remains.
    in.SetText("0 2147483647 2147483647 2147483647 2147483647 0 0 ***\n 1 2 \n 3");
    CNvalue boring;
    EXPECT_EQ(boring.ReadText(in), 1);
    EXPECT_EQ(boring.m_pairs.size(), 1u);
    EXPECT_TRUE(boring.m_soilLayers.empty());
    EXPECT_TRUE(boring.m_list1.empty());

    CLineReader empty;
    empty.SetText("");
    EXPECT_EQ(boring.ReadText(empty), 0);
}

TEST(Nvalue, WriteText_WritesNoMoreThanTheCapacities)
{
    CNvalue boring;
    boring.m_pairs.assign(305, {1.0f, 2.0f});
    boring.m_list2.assign(250, {1, 2, 3});
    std::string text = Written(boring);
    // The header must give the number of rows really written, 300 and 200, and not the 305 and 250
    // held in memory. Otherwise a reader would take the rows of one part for another.
    EXPECT_EQ(text.substr(0, 14), "-1 300 0 0 200");
    CLineReader in;
    in.SetText(text);
    CNvalue read;
    EXPECT_EQ(read.ReadText(in), 300);
    EXPECT_EQ(read.m_list2.size(), 200u);
}

TEST(Nvalue, ResetRecordsEmptiesTheSoilLayerTable)
{
    CNvalue boring = Sample();
    boring.ResetRecords();
    EXPECT_TRUE(boring.m_soilLayers.empty());
    // Only the layer count drops to 0; the pairs and both lists keep their 2, 1 and 2 entries.
    EXPECT_EQ(Written(boring).substr(0, 9), "2 2 0 1 2");
}

} // namespace

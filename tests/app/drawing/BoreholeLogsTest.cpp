#include "app/drawing/BoreholeLogs.h"

#include "TextInk.h"
#include "app/drawing/CairoDC.h"
#include "foundation/helpers/Globals.h"
#include "model/logs/Log.h"
#include "platform/Paths.h"
#include "support/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Op = CRecordingDC::Op;

struct Text {
    CPoint at;
    std::string text;
};

std::vector<Text> Texts(const CRecordingDC& dc)
{
    std::vector<Text> texts;
    for (const auto& c : dc.Calls())
        if (c.op == Op::TextOutString || c.op == Op::TextOutChars) {
            EXPECT_EQ(c.bkMode, TRANSPARENT) << c.text;
            texts.push_back({{c.args[0], c.args[1]}, c.text});
        }
    return texts;
}

bool HasText(const std::vector<Text>& texts, CPoint at, const std::string& text)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const Text& t) { return t.at == at && t.text == text; });
}

struct Segment {
    CPoint from, to;
    CPen pen;
};

std::vector<Segment> Segments(const CRecordingDC& dc)
{
    std::vector<Segment> lines;
    for (const auto& c : dc.Calls())
        if (c.op == Op::LineTo)
            lines.push_back({c.position, {c.args[0], c.args[1]}, c.pen});
    return lines;
}

class BoreholeLogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = JoinPath(HomeFolder(), "logplot");
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        g_currentFolder = m_folder;
        log.m_name = "B-1";
        log.m_text = "N-value";
    }

    void Samples(std::vector<std::pair<float, float>> valueAndDepth)
    {
        log.m_samplesPresent = 1;
        for (auto [value, depth] : valueAndDepth)
            log.m_samples.push_back({value, depth, 30.0f});
    }

    std::string m_folder;
    CLog log;
};

const CPen kThin{PS_SOLID, 1, RGB(0, 0, 0)};

// Origin (200, 300), position 10 m, top 2 m below the model's top, 1 unit a metre across and
// 10 down: X = 210, T = 320, depth d at -int(10 d) - 320.
TEST_F(BoreholeLogs, BoxesWithValueAndDepthLabels)
{
    Samples({{5.0f, 1.0f}, {0.5f, 3.0f}});
    log.m_curveStyle = 0;
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 10.0f, 2.0f, 5.0f, 1.0f, 10.0f);
    const std::vector<Segment> lines = Segments(dc);
    auto has = [&](CPoint from, CPoint to, const CPen& pen) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Segment& s) { return s.from == from && s.to == to && s.pen == pen; });
    };
    EXPECT_TRUE(has({210, -320}, {210, -330}, kThin));
    EXPECT_TRUE(has({210, -330}, {240, -330}, kThin));
    EXPECT_TRUE(has({210, -330}, {210, -350}, kThin));
    EXPECT_TRUE(has({210, -320}, {210, -350}, (CPen{PS_SOLID, 4, RGB(0, 0, 0)}))); // the outer frame
    const std::vector<Text> texts = Texts(dc);
    EXPECT_TRUE(HasText(texts, {213, -300}, "N-value"));
    EXPECT_TRUE(HasText(texts, {210, -315}, " 5.0"));
    EXPECT_TRUE(HasText(texts, {240, -320}, "  1.0"));
    EXPECT_TRUE(HasText(texts, {210, -330}, " 0.50"));
    EXPECT_FALSE(HasText(texts, {240, -340}, "  3.0")); // the last sample has no depth label
    EXPECT_EQ(dc.CurrentFont(), CRecordingDC().CurrentFont());
    EXPECT_EQ(dc.CurrentPen(), CPen{});
}

TEST_F(BoreholeLogs, CurveAxisFixedOnTheFirstDrawing)
{
    Samples({{3.0f, 2.0f}, {8.0f, 4.0f}, {13.0f, 6.0f}});
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 10.0f, 2.0f, -1.0f, 1.0f, 10.0f);
    EXPECT_EQ(log.m_rangeSet, 1);
    EXPECT_EQ(log.m_valueMinimum, 3.0f);
    EXPECT_EQ(log.m_valueMaximum, 13.0f);
    EXPECT_EQ(log.m_valueTick, 2.0f);
    EXPECT_EQ(log.m_depthTick, 5.0f); // interval -1
    const std::vector<Text> texts = Texts(dc);
    // Five ticks, 150 units for a span of 10: at 30 t, labelled with their values.
    const char* values[] = {"  5", "  7", "  9", " 11", " 13"};
    for (int t = 1; t <= 5; ++t)
        EXPECT_TRUE(HasText(texts, {210 + 30 * t - 20, -320 + 3 + 20}, values[t - 1])) << t;
    // Depth ticks every 5 m below the top while less than the last depth (6 m): one, at 5 m.
    EXPECT_TRUE(HasText(texts, {210 - 40, -370 + 10}, "    5"));
    // The polyline through the samples and a dot at each.
    for (const auto& c : dc.Calls()) {
        if (c.op == Op::Polyline && c.pen.width == 2) {
            EXPECT_EQ(c.points, (std::vector<CPoint>{{210, -340}, {285, -360}, {360, -380}}));
        }
    }
    EXPECT_EQ(dc.Count(Op::Ellipse), 3u);

    // The axis stays when the samples change.
    log.m_samples[0].value = -50.0f;
    CRecordingDC again;
    DrawBoreholeLogs(again, 200, 300, log, 10.0f, 2.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_EQ(log.m_valueMinimum, 3.0f);
    EXPECT_EQ(log.m_depthTick, 5.0f);
}

TEST_F(BoreholeLogs, DepthTicksAreBoundedAndADepthStepOfZeroIsFiveMetres)
{
    const struct {
        float interval;
        float lastDepth;
        size_t ticks;
    } rows[] = {{1.0f, 300.0f, 100}, {0.0f, 30.0f, 5}, {-1.0f, 30.0f, 5}, {10.0f, 30.0f, 2}};
    for (auto& row : rows) {
        SCOPED_TRACE(row.interval);
        CLog l;
        l.m_samplesPresent = 1;
        l.m_samples = {{1.0f, 1.0f, 30.0f}, {2.0f, row.lastDepth, 30.0f}};
        CRecordingDC dc;
        DrawBoreholeLogs(dc, 200, 300, l, 0.0f, 0.0f, row.interval, 1.0f, 1.0f);
        size_t ticks = 0;
        for (const Segment& s : Segments(dc))
            ticks += s.from.y == s.to.y && s.from.x == 200 && s.to.x == 350 && s.from.y != 300 &&
                     s.pen == kThin && s.from.y != -300 && s.from.y != -static_cast<int>(row.lastDepth) - 300;
        EXPECT_EQ(ticks, row.ticks);
    }
}

TEST_F(BoreholeLogs, VerticalExaggerationStretchesTheDepths)
{
    Samples({{5.0f, 10.0f}});
    log.m_curveStyle = 0;
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 0.0f, 5.0f, 5.0f, 1.0f, 2.0f); // V/H 2
    // T = 300 + 2 * 5; the box ends 20 units below the top.
    const std::vector<Segment> lines = Segments(dc);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Segment& s) {
        return s.from == CPoint{200, -310} && s.to == CPoint{200, -330};
    }));
}

TEST_F(BoreholeLogs, DataFaultsDrawNoNonsense)
{
    {
        SCOPED_TRACE("show data without samples");
        log.m_samplesPresent = 1;
        CRecordingDC dc;
        DrawBoreholeLogs(dc, 200, 300, log, 0.0f, 0.0f, 5.0f, 1.0f, 1.0f);
        EXPECT_EQ(dc.Count(Op::Polyline), 0u);
        EXPECT_EQ(log.m_rangeSet, 0);
    }
    {
        SCOPED_TRACE("equal values: the range widened by 1 each way");
        Samples({{7.0f, 1.0f}, {7.0f, 2.0f}});
        CRecordingDC dc;
        DrawBoreholeLogs(dc, 200, 300, log, 0.0f, 0.0f, 5.0f, 1.0f, 1.0f);
        EXPECT_EQ(log.m_valueMinimum, 6.0f);
        EXPECT_EQ(log.m_valueMaximum, 8.0f);
        for (const auto& c : dc.Calls()) {
            if (c.op == Op::Polyline && c.pen.width == 2) {
                EXPECT_EQ(c.points, (std::vector<CPoint>{{275, -301}, {275, -302}}));
            }
        }
    }
}

TEST_F(BoreholeLogs, SoilColumnWaterLevelAndFlag)
{
    log.m_layersPresent = 1;
    for (auto [bottom, name] : {std::pair{2.0f, "clay"}, std::pair{5.0f, "sand"}}) {
        auto layer = std::make_unique<CGeologicalDataInformationBoring>();
        layer->m_depth = bottom;
        layer->m_soilName = name;
        layer->m_color1 = {10, 20, 30};
        log.m_layers.push_back(std::move(layer));
    }
    log.m_waterLevelDepth = 1.0f;
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 10.0f, 2.0f, 5.0f, 1.0f, 10.0f);
    std::vector<CRecordingDC::Call> polygons;
    for (const auto& c : dc.Calls())
        if (c.op == Op::Polygon)
            polygons.push_back(c);
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[0].points,
              (std::vector<CPoint>{{210, -320}, {210, -340}, {180, -340}, {180, -320}, {210, -320}}));
    EXPECT_EQ(polygons[1].brush, (CBrush{BS_SOLID, RGB(10, 20, 30)}));
    const std::vector<Text> texts = Texts(dc);
    // The name left of the column and of the depth labels, ending 54 units left of the column
    // ("clay" is 52 units wide at height 20), at its layer's middle.
    EXPECT_TRUE(HasText(texts, {180 - 54 - 52, -330 + 10}, "clay"));
    EXPECT_TRUE(HasText(texts, {130, -340 + 10}, "  2.0"));
    EXPECT_FALSE(HasText(texts, {130, -370 + 10}, "  5.0")); // the last layer has no bottom label

    // The water level at 1 m: y = -330, the triangle resting on its tip.
    bool water = false;
    for (const auto& c : dc.Calls())
        if (c.op == Op::Polyline && c.pen == CPen{PS_SOLID, 3, RGB(0, 100, 255)}) {
            water = true;
            EXPECT_EQ(c.points, (std::vector<CPoint>{{230, -330}, {220, -312}, {240, -312}, {230, -330}}));
        }
    EXPECT_TRUE(water);

    // The flag: post 20 units up from the top, leader 60 units at 30 degrees, the name slanted.
    const std::vector<Segment> lines = Segments(dc);
    const CPen post{PS_SOLID, 4, RGB(0, 0, 0)};
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
        return s.from == CPoint{210, -320} && s.to == CPoint{210, -300} && s.pen == post;
    }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Segment& s) {
        // 60 sin 30 degrees comes out a hair below 30 and truncates to 29.
        return s.from == CPoint{210, -300} && s.to == CPoint{261, -271} && s.pen == post;
    }));
    bool name = false;
    for (const auto& c : dc.Calls())
        if ((c.op == Op::TextOutString || c.op == Op::TextOutChars) && c.text == "B-1") {
            name = true;
            EXPECT_EQ(c.font.height, 40);
            // Along the leader, 30 degrees up to the right: its cell's corner 10 units along the
            // leader from the post's top and 46 (the height and a gap) above it.
            EXPECT_EQ(c.font.escapement, 300);
            EXPECT_EQ((CPoint{c.args[0], c.args[1]}), (CPoint{210 + 9 - 23, -300 + 5 + 40}));
        }
    EXPECT_TRUE(name);
}

TEST_F(BoreholeLogs, HiddenLogDrawsNothing)
{
    Samples({{5.0f, 1.0f}});
    log.m_visible = 0;
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 10.0f, 2.0f, 5.0f, 1.0f, 10.0f);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(BoreholeLogs, TheTraceFileStaysInTheDataFolderWhateverTheName)
{
    EXPECT_EQ(LogFileNamePart("B-1"), "B-1");
    EXPECT_EQ(LogFileNamePart("../../etc/passwd\n"), "______etc_passwd_");
    EXPECT_EQ(LogFileNamePart("a\\b\x7f"
                              "c"),
              "a_b_c");
    EXPECT_EQ(LogFileNamePart(std::string(300, 'x')).size(), 100u);
    // A cut never splits a character: 99 bytes and a two-byte one.
    EXPECT_EQ(LogFileNamePart(std::string(99, 'x') + "\xC3\xA9").size(), 99u);

    log.m_name = "../../escape\r\nme";
    Samples({{5.0f, 1.0f}});
    CRecordingDC dc;
    DrawBoreholeLogs(dc, 200, 300, log, 10.0f, 2.0f, 5.0f, 1.0f, 10.0f);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"logplot ______escape__me.txt"}));
    EXPECT_FALSE(std::filesystem::exists(JoinPath(HomeFolder(), "escape")));
}

// A log as a section at 1:500 shows it: N-values down to 10 m on the curve, four soil layers with
// names wider than their column (one thinner than a line), the water level and the flag with its
// name, at three leader angles. As painted, no text
// inks another, nothing drawn after a text covers part of it, and neither the post nor the leader
// crosses a text.
TEST_F(BoreholeLogs, TextsOfALogOnASectionStayClearOfEachOtherAndOfTheFlag)
{
    for (float angle : {30.0f, 0.0f, 60.0f}) {
        SCOPED_TRACE(angle);
        CLog l;
        l.m_name = "BH-12";
        l.m_text = "N-value";
        l.m_leaderAngle = angle;
        l.m_samplesPresent = 1;
        for (int d = 1; d <= 10; ++d)
            l.m_samples.push_back({static_cast<float>(3 + 4 * d), static_cast<float>(d), 30.0f});
        l.m_layersPresent = 1;
        // Silt is thinner than a line of text.
        for (auto [bottom, name] : {std::pair{2.0f, "Clay"}, std::pair{2.5f, "Silt"}, std::pair{5.0f, "Sand"},
                                    std::pair{10.0f, "Gravel"}}) {
            auto layer = std::make_unique<CGeologicalDataInformationBoring>();
            layer->m_depth = bottom;
            layer->m_soilName = name;
            layer->m_color1 = {200, 180, 120};
            l.m_layers.push_back(std::move(layer));
        }
        l.m_waterLevelDepth = 3.0f;
        constexpr int kWidth = 1000, kHeight = 800;
        auto draw = [&](CQuellionDC& dc) {
            CLog copy;
            copy = l;
            DrawBoreholeLogs(dc, 200, 300, copy, 10.0f, 1.0f, 2.0f, 20.0f, 20.0f);
        };
        CRecordingDC recorded;
        draw(recorded);
        CCairoDC picture = CCairoDC::Image(kWidth, kHeight, 1.0);
        const CBrush white{BS_SOLID, RGB(255, 255, 255)};
        picture.FillRect(CRect{0, 0, kWidth, -kHeight}, &white);
        draw(picture);
        const std::vector<TextInk> inks = TextInks(recorded, kWidth, kHeight);
        ASSERT_GE(inks.size(), 10u);

        for (size_t i = 0; i < inks.size(); ++i)
            for (size_t j = i + 1; j < inks.size(); ++j)
                EXPECT_FALSE(BoxesOverlap(inks[i].box, inks[j].box))
                    << '"' << inks[i].text << "\" and \"" << inks[j].text << '"';

        for (const TextInk& ink : inks) {
            size_t covered = 0;
            for (CPoint p : ink.solid)
                covered += (picture.Pixel(p.x, p.y) & 0xFF) > 0x80;
            EXPECT_EQ(covered, 0u) << '"' << ink.text << "\" is partly covered";
        }

        // The post and the leader: the last two thick lines, drawn from the log's top up and aside.
        std::vector<Segment> flag;
        for (const Segment& s : Segments(recorded))
            if (s.pen == CPen{PS_SOLID, 4, RGB(0, 0, 0)})
                flag.push_back(s);
        ASSERT_GE(flag.size(), 2u);
        flag.erase(flag.begin(), flag.end() - 2);
        for (const Segment& s : flag)
            for (int k = 0; k <= 100; ++k) {
                const double x = s.from.x + (s.to.x - s.from.x) * k / 100.0;
                const double y = -(s.from.y + (s.to.y - s.from.y) * k / 100.0);
                for (const TextInk& ink : inks)
                    for (CPoint p : ink.solid)
                        ASSERT_FALSE(std::abs(p.x - x) < 3 && std::abs(p.y - y) < 3)
                            << "the flag line crosses \"" << ink.text << "\" at " << p.x << "," << p.y;
            }
    }
}

} // namespace

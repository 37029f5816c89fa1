/*
 * Checks how dialog values travel between records and the texts of controls. The formatting and
 * parsing functions come first, then CDataExchange, which moves a set of fields in one direction
 * and completes or refuses the move in Commit. CDialogExchange is tested last: it loads a record's
 * edits into controls, and saves them back before a button or OK takes effect. MapControls stands
 * in for the window, so a test types by changing its maps.
 */
#include "app/dialogs/DataExchange.h"

#include "MapControls.h"
#include "app/dialogs/DlgCoordinateChange.h"
#include "foundation/contracts/DlgModelSize.h"
#include "support/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace
{

TEST(DataExchange, NumbersShowWithTheirDigitsWhateverTheLocale)
{
    // Under a locale with a decimal comma, formatting that followed the locale would give
    // "1234,57" and fail the cases below.
    DecimalCommaLocale comma;
    // Floats show six significant digits, so 1234.5678 becomes 1234.57, and 123456789 needs an
    // exponent because it has nine digits before the point.
    const struct {
        float value;
        const char* text;
    } floats[] = {
        {1234.5678f, "1234.57"},
        {-1e8f, "-1e+08"},
        {0.0f, "0"},
        {0.1f, "0.1"},
        {123456789.0f, "1.23457e+08"},
        {-0.000012345f, "-1.2345e-05"},
    };
    for (const auto& c : floats)
        EXPECT_EQ(FormatDialogFloat(c.value), c.text);
    // Doubles show fifteen significant digits: 35.123456789012345 keeps two before the point and
    // thirteen after it. That is also why -1e8 is written out here but has an exponent as a float.
    const struct {
        double value;
        const char* text;
    } doubles[] = {
        {123456.789012345678, "123456.789012346"},
        {35.123456789012345, "35.1234567890123"},
        {-1e8, "-100000000"},
        {0.5, "0.5"},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(FormatDialogDouble(c.value), c.text);
    EXPECT_EQ(FormatDialogInt(-42), "-42");
    EXPECT_EQ(FormatDialogInt(std::numeric_limits<int32_t>::min()), "-2147483648");
}

TEST(DataExchange, TextsParseOnlyWhenTheWholeTextIsOneNumber)
{
    DecimalCommaLocale comma;
    // Blanks around a number are accepted, but not text after it, a second number, a decimal
    // comma, the words inf and nan, or a value beyond the double range.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1234.57", true, 1234.57}, {"  -1e+08 ", true, -1e8}, {"2.5", true, 2.5},
        {"2,5", false, 0},          {"abc", false, 0},         {"", false, 0},
        {"12abc", false, 0},        {"1 2", false, 0},         {"inf", false, 0},
        {"nan", false, 0},          {"1e400", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The start value 7 is not the result of any case, so finding it afterwards proves that a
        // failed parse left the variable alone.
        double d = 7.0;
        EXPECT_EQ(ParseDialogDouble(c.text, d), c.ok);
        EXPECT_EQ(d, c.ok ? c.value : 7.0);
        float f = 7.0f;
        EXPECT_EQ(ParseDialogFloat(c.text, f), c.ok);
        EXPECT_EQ(f, c.ok ? static_cast<float>(c.value) : 7.0f);
    }
    float f = 7.0f;
    // 1e39 is a valid double but exceeds the largest float, about 3.4e38, so the float parser
    // needs a range check of its own.
    EXPECT_FALSE(ParseDialogFloat("1e39", f)); // beyond the float range
    EXPECT_EQ(f, 7.0f);

    // The limits of 32 bits count: 2147483647 is taken and 2147483648, one more, is refused. A
    // fraction is refused too, not cut off.
    const struct {
        const char* text;
        bool ok;
        int32_t value;
    } ints[] = {
        {"12", true, 12},         {" -7 ", true, -7}, {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"1.5", false, 0},  {"abc", false, 0},
        {"", false, 0},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.text);
        int32_t n = 3;
        EXPECT_EQ(ParseDialogInt(c.text, n), c.ok);
        EXPECT_EQ(n, c.ok ? c.value : 3);
    }
}

struct Record {
    int32_t count = 5;
    float size = 2.5f;
    double origin = 100.25;
    std::string label = "m";
    int32_t choice = 1;
    // One function serves both directions; the exchange object passed in decides whether the
    // fields are shown or read.
    void Exchange(CDataExchange& dx)
    {
        dx.Int(1, count);
        dx.Float(2, size);
        dx.Double(3, origin);
        dx.Text(4, label);
        dx.Index(5, choice);
    }
};

TEST(DataExchange, LoadsEveryKindAndSavesThemBack)
{
    MapControls controls;
    Record r;
    // The flag false means from record to controls; true, used further down, means from controls
    // to record.
    CDataExchange load(controls, false);
    r.Exchange(load);
    EXPECT_TRUE(load.Commit());
    EXPECT_EQ(controls.texts[1], "5");
    EXPECT_EQ(controls.texts[2], "2.5");
    EXPECT_EQ(controls.texts[3], "100.25");
    EXPECT_EQ(controls.texts[4], "m");
    EXPECT_EQ(controls.indexes[5], 1);

    // The new texts differ from the loaded ones in every field, so a field that was not saved
    // would be noticed.
    controls.texts = {{1, "8"}, {2, "0.75"}, {3, "-3.5"}, {4, "ft"}};
    controls.indexes[5] = 3;
    CDataExchange save(controls, true);
    r.Exchange(save);
    EXPECT_TRUE(save.Commit());
    EXPECT_EQ(r.count, 8);
    EXPECT_EQ(r.size, 0.75f);
    EXPECT_EQ(r.origin, -3.5);
    EXPECT_EQ(r.label, "ft");
    EXPECT_EQ(r.choice, 3);
}

TEST(DataExchange, OneUnparsableTextLeavesEveryFieldAsItWas)
{
    // Each text control that holds a number is spoiled in turn. The integer control has its own
    // message, while the float and the double share one.
    const struct {
        int badControl;
        const char* message;
    } cases[] = {{1, kEnterIntegerMessage}, {2, kEnterNumberMessage}, {3, kEnterNumberMessage}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.badControl);
        MapControls controls;
        controls.texts = {{1, "8"}, {2, "0.75"}, {3, "-3.5"}, {4, "ft"}};
        controls.indexes[5] = 0;
        // Replaces just one text; the others stay valid and would be stored if fields were saved
        // one by one.
        controls.texts[c.badControl] = "abc";
        Record r;
        CDataExchange save(controls, true);
        r.Exchange(save);
        EXPECT_FALSE(save.Commit());
        EXPECT_EQ(save.FailedControl(), c.badControl);
        EXPECT_EQ(save.Problem(), c.message);
        // These are the defaults of Record. Even the fields whose texts were fine, such as the
        // label "ft", must not have been taken.
        EXPECT_EQ(r.count, 5);
        EXPECT_EQ(r.size, 2.5f);
        EXPECT_EQ(r.origin, 100.25);
        EXPECT_EQ(r.label, "m");
        EXPECT_EQ(r.choice, 1);
    }
}

// Binds the controls to the edits, a working copy, so the record's own NX to DZ do not change
// until OK succeeds.
void ExchangeModelSize(CDlgModelSize& r, CDataExchange& dx)
{
    dx.Int(CDlgModelSize::IDC_NX, r.edits.NX);
    dx.Int(CDlgModelSize::IDC_NY, r.edits.NY);
    dx.Int(CDlgModelSize::IDC_NZ, r.edits.NZ);
    dx.Float(CDlgModelSize::IDC_DX, r.edits.DX);
    dx.Float(CDlgModelSize::IDC_DY, r.edits.DY);
    dx.Float(CDlgModelSize::IDC_DZ, r.edits.DZ);
}

TEST(DialogExchange, AnUnparsableTextBlocksTheRecountAndOk)
{
    DecimalCommaLocale comma;
    MapControls controls;
    CDlgModelSize r;
    r.mode = 1;
    r.width = 100;
    r.height = 100;
    r.NX = r.NY = 10;
    r.NZ = 5;
    r.DX = r.DY = 10;
    r.DZ = 1;
    CDialogExchange flow(r, controls, [&r](CDataExchange& dx) { ExchangeModelSize(r, dx); });
    // OnInitDialog must come before Load, since Load shows the edits and these have to hold the
    // record's values by then.
    r.OnInitDialog();
    flow.Load();
    EXPECT_EQ(controls.texts[CDlgModelSize::IDC_DX], "10");

    // A valid DX is typed together with an invalid DY, to show that the valid one is not taken
    // alone.
    controls.texts[CDlgModelSize::IDC_DX] = "3";
    controls.texts[CDlgModelSize::IDC_DY] = "abc";
    // The button's action works on the saved edits, so a text that cannot be parsed stops the
    // command before any recount.
    EXPECT_FALSE(flow.Command(CDlgModelSize::IDC_REFLESH));
    EXPECT_EQ(flow.Problem(), kEnterNumberMessage);
    EXPECT_EQ(flow.FailedControl(), CDlgModelSize::IDC_DY);
    EXPECT_EQ(r.edits.NX, 10); // no recount, and DX not taken either
    EXPECT_EQ(r.edits.DX, 10.0f);
    EXPECT_EQ(controls.texts[CDlgModelSize::IDC_NX], "10");
    // OK goes through the same saving step and is refused too, which leaves the record's own DX at
    // 10.
    EXPECT_FALSE(flow.Ok());
    EXPECT_EQ(r.DX, 10.0f);

    // DX still reads "3" in its control, so correcting DY is enough for the command to go through.
    controls.texts[CDlgModelSize::IDC_DY] = "40";
    EXPECT_TRUE(flow.Command(CDlgModelSize::IDC_REFLESH));
    // The extent of 100 is divided by the cell size and rounded to the nearest count: 100 / 3 =
    // 33.3 gives 33, and 100 / 40 = 2.5 gives 3.
    EXPECT_EQ(controls.texts[CDlgModelSize::IDC_NX], "33");
    EXPECT_EQ(controls.texts[CDlgModelSize::IDC_NY], "3");
    EXPECT_TRUE(flow.Ok());
    // The recounted NX reaches the record itself only now, after OK.
    EXPECT_EQ(r.NX, 33);
    EXPECT_EQ(r.DY, 40.0f);
}

TEST(DialogExchange, AnUnparsableTextBlocksTheConversionAndTheRecordCanRefuseOk)
{
    MapControls controls;
    CDlgCoordinateChange r;
    r.direction = 1;
    r.zone = 54;
    CDialogExchange flow(r, controls, [&r](CDataExchange& dx) {
        dx.Index(CDlgCoordinateChange::IDC_TO_UTM, r.edits.direction);
        dx.Double(CDlgCoordinateChange::IDC_LATITUDE, r.edits.latitude);
        dx.Double(CDlgCoordinateChange::IDC_LONGITUDE, r.edits.longitude);
        dx.Double(CDlgCoordinateChange::IDC_X, r.edits.x);
        dx.Double(CDlgCoordinateChange::IDC_Y, r.edits.y);
        dx.Int(CDlgCoordinateChange::IDC_ZONE, r.edits.zone);
    });
    r.OnInitDialog();
    flow.Load();
    EXPECT_EQ(controls.indexes[CDlgCoordinateChange::IDC_TO_UTM], 1);
    controls.texts[CDlgCoordinateChange::IDC_X] = "363955.2461";
    controls.texts[CDlgCoordinateChange::IDC_Y] = "3929527,7235"; // a decimal comma is not a number
    EXPECT_FALSE(flow.Command(CDlgCoordinateChange::IDC_CHANGE));
    // Latitude still shows the 0 it was loaded with, so the conversion did not run on the
    // half-valid pair.
    EXPECT_EQ(controls.texts[CDlgCoordinateChange::IDC_LATITUDE], "0");
    controls.texts[CDlgCoordinateChange::IDC_Y] = "3929527.7235";
    EXPECT_TRUE(flow.Command(CDlgCoordinateChange::IDC_CHANGE));
    // Compares the first eight characters only, so digits beyond the fifth decimal do not matter.
    EXPECT_EQ(controls.texts[CDlgCoordinateChange::IDC_LATITUDE].substr(0, 8), "35.50000");

    // A refusal of the record's own has no control to focus.
    CDlgModelSize size;
    // NZ is left as the record creates it. The texts loaded from it all parse, so the refusal
    // comes from the record's own check.
    size.mode = 0;
    CDialogExchange sizeFlow(size, controls, [&size](CDataExchange& dx) { ExchangeModelSize(size, dx); });
    size.OnInitDialog();
    sizeFlow.Load();
    EXPECT_FALSE(sizeFlow.Ok());
    EXPECT_EQ(sizeFlow.Problem(), "NZ must be 1 or more.");
    EXPECT_EQ(sizeFlow.FailedControl(), 0);
}

} // namespace

/*
 * Checks the dialog record that edits the method, names and units of a survey. Preset copies a
 * survey into fields, OnInitDialog copies fields into edits, the method buttons change the edits,
 * and Validate copies them back to fields. StoreInto finally writes the fields to the survey.
 * Choices in the dialog and method rows in the survey are numbered differently, so both directions
 * of that mapping are tested.
 */
#include "app/dialogs/DlgAcquisitionAndAnalysis.h"

#include "survey/metadata/SurveyInformation.h"

#include <gtest/gtest.h>

namespace
{

using D = CDlgAcquisitionAndAnalysis;

TEST(DlgAcquisitionAndAnalysis, Preset_StoredRowToChoice)
{
    struct Case {
        int row, choice;
    };
    // Rows 6 and 7 give choices 2 and 3. The other rows tried, including 8 and the out-of-range -1
    // and 42, fall back to 3.
    const Case cases[] = {{6, 2}, {7, 3}, {0, 3}, {1, 3}, {8, 3}, {-1, 3}, {42, 3}};
    for (const Case& c : cases) {
        CSurveyInformation survey;
        survey.m_methodIndex = c.row;
        D d;
        d.Preset(survey, "S-wave velocity", "m/sec", 0);
        EXPECT_EQ(d.fields.method, c.choice) << c.row;
    }
    CSurveyInformation survey;
    survey.m_methodIndex = 7;
    D d;
    d.Preset(survey, "S-wave velocity", "m/sec", 0);
    EXPECT_EQ(d.fields.otherText,
              "三次元表面波探査もしくは微動アレイ探査"); // the Japanese name, any language
    EXPECT_EQ(d.fields.propertyName, "S-wave velocity");
    EXPECT_EQ(d.fields.unit, "m/sec");
}

TEST(DlgAcquisitionAndAnalysis, OpeningAndClickingTheMethods)
{
    CSurveyInformation survey;
    survey.m_methodIndex = 7;
    D d;
    d.Preset(survey, "", "", 0);
    // Set after Preset, to show that opening the dialog does not replace the text with the name of
    // the selected method.
    d.fields.otherText = "preset";
    d.OnInitDialog();
    EXPECT_EQ(d.edits.method, 3);
    EXPECT_FALSE(d.IsEnabled(D::IDC_OTHER_TEXT));
    EXPECT_EQ(d.edits.otherText, "preset"); // shown as preset on opening
    // Clicking a method, unlike opening the dialog, does overwrite the text with that method's
    // name.
    d.OnCommand(D::IDC_RESISTIVITY_3D);
    EXPECT_EQ(d.edits.method, 2);
    EXPECT_EQ(d.edits.otherText, "resistivity_3d");
    // Choosing the free entry unlocks the text and keeps the name of the method clicked before as
    // a starting point.
    d.OnCommand(D::IDC_OTHER);
    EXPECT_EQ(d.edits.method, 4);
    EXPECT_TRUE(d.IsEnabled(D::IDC_OTHER_TEXT));
    EXPECT_EQ(d.edits.otherText, "resistivity_3d");
    EXPECT_FALSE(d.IsVisible(D::IDC_P_REFRACTION));
    EXPECT_FALSE(d.IsVisible(D::IDC_S_REFRACTION));
    EXPECT_TRUE(d.IsVisible(D::IDC_OTHER));

    D japanese;
    // The language has to be set before the click, since the click picks the name in the current
    // language.
    japanese.language = 1;
    japanese.OnInitDialog();
    japanese.OnCommand(D::IDC_SURFACE_WAVE_3D);
    EXPECT_EQ(japanese.edits.otherText, "三次元表面波探査もしくは微動アレイ探査");
}

TEST(DlgAcquisitionAndAnalysis, StoreInto_RowIsChoicePlusFourWithTheTextOfTheLanguage)
{
    struct Case {
        int choice, language, row;
        const char* text;
    };
    // Choices 2, 3 and 4 are stored as rows 6, 7 and 8. The first two bring their own name in the
    // chosen language, while choice 4 keeps the text the survey already had.
    const Case cases[] = {{2, 0, 6, "resistivity_3d"},
                          {3, 0, 7, "surface_wave_3d"},
                          {2, 1, 6, "三次元電気探査"},
                          {4, 0, 8, "kept"}};
    for (const Case& c : cases) {
        CSurveyInformation survey;
        survey.m_methodText = "kept";
        D d;
        d.language = c.language;
        d.fields.method = c.choice;
        // This text appears in none of the expected results: StoreInto takes the method text from
        // the table or the survey, not from this field.
        d.fields.otherText = "not stored";
        d.fields.operatorName = "Op";
        d.fields.processingSoftware = "Soft";
        d.fields.propertyName = "Resistivity";
        d.fields.unit = "ohm-m";
        // The property name and unit are not part of the survey and come back through these two
        // arguments.
        std::string name, unit;
        d.StoreInto(survey, name, unit);
        EXPECT_EQ(survey.m_methodIndex, c.row);
        EXPECT_EQ(survey.m_methodText, c.text);
        EXPECT_EQ(survey.m_acquisition.m_operator, "Op");
        EXPECT_EQ(survey.m_analysis.m_software, "Soft");
        EXPECT_EQ(name, "Resistivity");
        EXPECT_EQ(unit, "ohm-m");
    }
}

TEST(DlgAcquisitionAndAnalysis, CancelLeavesTheFieldsAsPreset)
{
    D d;
    d.fields.analyst = "A";
    // Typing changes the edits alone. Leaving without Validate is therefore a cancel, and Validate
    // is the step that brings "B" into the fields.
    d.OnInitDialog();
    d.edits.analyst = "B";
    EXPECT_EQ(d.fields.analyst, "A");
    std::string problem;
    EXPECT_TRUE(d.Validate(problem));
    EXPECT_EQ(d.fields.analyst, "B");
}

} // namespace

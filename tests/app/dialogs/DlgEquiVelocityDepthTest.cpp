/*
 * Covers the optional data import of this dialog, the check that OK makes on it, and the controls
 * that appear by flag. The dialog holds only a pointer to a COptionalPointList owned by the
 * opener, so an import changes that list at once, whether or not the dialog is later accepted. The
 * tick box and the status text live in edits and reach the members only through OK.
 */
#include "app/dialogs/DlgEquiVelocityDepth.h"

#include "DialogScript.h"
#include "app/dialogs/OptionalPointList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

// Binary mode writes the line ends exactly as given. The stream is a temporary that closes at the
// end of its statement, so the file is complete when the path is returned.
std::string WriteFile(const std::string& name, const std::string& bytes)
{
    std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(DlgEquiVelocityDepth, ImportFillsTheListTicksTheBoxAndSaysHowManyPoints)
{
    CScriptedUserInteraction ui;
    COptionalPointList list;
    CDlgEquiVelocityDepth d;
    d.optionalData = &list;
    d.importStatus = "before";
    d.OnInitDialog();
    // Five lines give five slots, but "bad" and the blank line hold no point, so Count is 5 and
    // PointCount 3.
    ui.AnswerFileNext(WriteFile("import5.txt", "1 2 3\nbad\n4 5 6\n\n7 8 9\n"));
    d.OnCommand(CDlgEquiVelocityDepth::IDC_IMPORT_OPTIONAL_DATA);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.PointCount(), 3);
    EXPECT_EQ(d.edits.useOptionalData, 1);
    EXPECT_EQ(d.edits.importStatus, "Imported 3 optional data (x, y, value)");
    // The file dialog is the sole record, so a successful import reports through the status text
    // and not through a message.
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].kind, CScriptedUserInteraction::Record::Kind::FileOpen);
}

TEST(DlgEquiVelocityDepth, AFailedOrEmptyImportLeavesTheBoxAndTheStatus)
{
    const struct {
        const char* name;
        std::optional<std::string> bytes; // nullopt: the file does not exist
    } cases[] = {{"novalid.txt", std::string("a b c\n1 2\n")}, {"missing.txt", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScriptedUserInteraction ui;
        COptionalPointList list;
        // A point from an earlier import is needed to see that a failed one empties the list.
        list.Import(WriteFile("previous.txt", "1 2 3\n"));
        CDlgEquiVelocityDepth d;
        d.optionalData = &list;
        d.importStatus = "before";
        d.OnInitDialog();
        std::string path = (std::filesystem::path(testing::TempDir()) / c.name).string();
        // Removing the file first makes "missing.txt" truly absent, even if an earlier run left
        // one in the temporary folder.
        std::filesystem::remove(path);
        if (c.bytes)
            WriteFile(c.name, *c.bytes);
        ui.AnswerFileNext(path);
        d.OnCommand(CDlgEquiVelocityDepth::IDC_IMPORT_OPTIONAL_DATA);
        EXPECT_EQ(list.PointCount(), 0); // emptied before the file was known to open
        EXPECT_EQ(d.edits.useOptionalData, 0);
        EXPECT_EQ(d.edits.importStatus, "before");
    }
    // Cancel in the file dialog changes nothing.
    CScriptedUserInteraction ui;
    COptionalPointList list;
    list.Import(WriteFile("previous.txt", "1 2 3\n"));
    CDlgEquiVelocityDepth d;
    d.optionalData = &list;
    d.OnInitDialog();
    // No file name was queued with AnswerFileNext, and the scripted file dialog then acts as
    // cancelled. The point imported before survives, unlike after a failed import.
    d.OnCommand(CDlgEquiVelocityDepth::IDC_IMPORT_OPTIONAL_DATA);
    EXPECT_EQ(list.PointCount(), 1);
}

TEST(DlgEquiVelocityDepth, OkWithOptionalDataTickedNeedsAPoint)
{
    CScriptedUserInteraction ui;
    COptionalPointList list;
    CDlgEquiVelocityDepth d;
    d.optionalData = &list;
    d.value = 700;
    // The step is played twice, once with an empty list and once with a point in it, so the list
    // alone decides between refusal and acceptance.
    auto tick = Step<CDlgEquiVelocityDepth>(
        [](CDlgEquiVelocityDepth& r) {
            r.edits.useOptionalData = 1;
            r.edits.value = 800;
        },
        IDOK);
    EXPECT_EQ(RunScripted(d, ui, {tick}), IDCANCEL);
    EXPECT_EQ(ui.Messages(), std::vector<std::string>{"No optional data has been imported."});
    // The 800 typed in the same step is dropped with the refusal, since OK takes over either all
    // edits or none.
    EXPECT_EQ(d.value, 700.0f);

    list.Import(WriteFile("one.txt", "1 2 3\n"));
    EXPECT_EQ(RunScripted(d, ui, {tick}), IDOK);
    EXPECT_EQ(d.useOptionalData, 1);
    EXPECT_EQ(d.value, 800.0f);
}

TEST(DlgEquiVelocityDepth, SoilNameAndNValueControlsFollowTheirFlags)
{
    const std::vector<std::string> names = {"Gravel", "Clay", "Sand"};
    // All four pairs of flags are tried, to show that neither flag affects the controls of the
    // other.
    for (int soil : {0, 1}) {
        for (int nValue : {0, 1}) {
            CDlgEquiVelocityDepth d;
            d.soilNamesAvailable = soil;
            d.nValueAvailable = nValue;
            d.soilNames = &names;
            d.soilNameIndex = 2;
            d.OnInitDialog();
            EXPECT_EQ(d.IsVisible(CDlgEquiVelocityDepth::IDC_SOIL_NAME), soil == 1);
            EXPECT_EQ(d.IsVisible(CDlgEquiVelocityDepth::IDC_SOIL_NAME_GROUP), soil == 1);
            for (int id : {CDlgEquiVelocityDepth::IDC_N_VALUE, CDlgEquiVelocityDepth::IDC_N_VALUE_LABEL,
                           CDlgEquiVelocityDepth::IDC_SPT_GROUP})
                EXPECT_EQ(d.IsVisible(id), nValue == 1);
            EXPECT_TRUE(d.IsVisible(CDlgEquiVelocityDepth::IDC_USE_OPTIONAL_DATA));
            EXPECT_EQ(d.ComboEntries(CDlgEquiVelocityDepth::IDC_SOIL_NAME),
                      soil == 1 ? names : std::vector<std::string>{});
            // The index stays 2 even when the combo is left empty, so the opener's choice is kept
            // while the control is hidden.
            EXPECT_EQ(d.edits.soilNameIndex, 2);
        }
    }
}

} // namespace

#include "app/CommandFileDialog.h"

#include "app/commands/ViewCommandFixture.h"
#include "foundation/helpers/Globals.h"
#include "geo/georef/GeoReference.h"
#include "model/section/OrvandelData3D.h"
#include "support/FreshSettings.h"

#include <memory>

namespace
{

class FileDialogTitles : public ViewCommandTest
{
protected:
    FileDialogTitles()
    {
        saved = g_currentFolder;
        g_currentFolder = "/data/site-7";
        // Enough of a model and a georeference that every command reaches its dialog.
        SetGrid(3, 2, 2);
        model().Allocate(3, 2, 2);
        g_dataSetTable.count = 1;
        COrvandelData3D& first = *g_dataSetTable.DataSet(0);
        hadGeo = static_cast<bool>(first.geoReference);
        if (!hadGeo)
            first.geoReference = std::make_unique<CGeoReference>();
    }
    ~FileDialogTitles() override
    {
        g_currentFolder = saved;
        if (!hadGeo)
            g_dataSetTable.DataSet(0)->geoReference.reset();
    }
    std::string saved;
    bool hadGeo = false;
    CFreshSettings settings;
};

// Each file dialog is titled with its command's menu caption, typed here as the menu shows it,
// and opens in the data folder last used; the file dialog is cancelled.
TEST_F(FileDialogTitles, EachCommandsDialogHasItsCaptionAndTheDataFolder)
{
    const struct {
        int id;
        const char* title;
    } rows[] = {
        {32772, "Open 3D grid model (.md3)"},
        {32771, "Save 3D grid model (.md3)"},
        {32897, "Open 3D grid model (.xml)"},
        {32896, "Save 3D grid model (.xml)"},
        {32829, "Save text format file"},
        {32912, "Open text format file"},
        {32814, "Save current slice to text (for surfer) format file"},
        {32917, "Save current display image to a DXF file"},
        {32906, "Save current slice to an UCD file (.inp)"},
        {32880, "Save 3D model to an UCD file (.inp)"},
        {32828, "Save current plan view to a KML file"},
        {32788, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
        {32865, "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
        {32810, "Open random topography data"},
        {32820, "Open 2D text data"},
        {32822, "Save current slice as snapshot (Pellion) format"},
        {32817, "Open contour file"},
        {32899, "Extract data at imported file"},
        {32894, "Save display image to a file"},
        {32870, "Import log data files (text file)"},
        {32886, "Import log data files (XML file)"},
        {32790, "Open obs file"},
        {32798, "Open aft file"},
        {32804, "Read 3D traveltime data"},
        {32792, "Read 3D traveltime data and save comparison"},
        {32802, "Read and save orvandel file"},
        {32807, "Make orvandel files"},
        {32864, "Extract a 2D section from a file and show it by Strovik"},
    };
    for (const auto& row : rows) {
        ui.Clear();
        const CommandEntry* entry = FindCommand(row.id);
        ASSERT_NE(entry, nullptr) << row.id;
        entry->run(context);
        const CScriptedUserInteraction::Record* dialog = nullptr;
        for (const auto& r : ui.Records())
            if (r.kind == CScriptedUserInteraction::Record::Kind::FileOpen ||
                r.kind == CScriptedUserInteraction::Record::Kind::FileSave) {
                dialog = &r;
                break;
            }
        ASSERT_NE(dialog, nullptr) << row.id << " asked for no file";
        EXPECT_EQ(dialog->request.title, row.title) << row.id;
        EXPECT_EQ(dialog->request.initialFolder, "/data/site-7") << row.id;
    }
}

TEST(CommandFileDialog, TakesTheMenuCaptionWithoutMnemonicShortcutOrTrailingBlank)
{
    const std::string saved = g_currentFolder;
    g_currentFolder = "/data/x";
    const FileDialogRequest open = CommandFileDialog(57601, "All Files (*.*)|*.*", "*.md3");
    EXPECT_EQ(open.title, "Open Strovik file (.geo) or 3D grid model (.md3)...");
    EXPECT_EQ(open.filter, "All Files (*.*)|*.*");
    EXPECT_EQ(open.initialName, "*.md3");
    EXPECT_EQ(open.initialFolder, "/data/x");
    EXPECT_EQ(CommandFileDialog(32899, "").title, "Extract data at imported file");
    EXPECT_EQ(CommandFileDialog(1, "").title, "") << "a command without a menu row";
    g_currentFolder = saved;
}

} // namespace

/*
 * Runs commands against a scripted user interface and checks the file dialog each one asks for,
 * then checks the function that builds such a request directly. The fixture points the global data
 * folder at a known path and supplies a small model with a georeference, so that no command stops
 * before its dialog. The folder and the georeference are shared state, and both are put back when
 * a test ends.
 */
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
        // Kept before the global is overwritten, as the destructor restores it from here.
        saved = g_currentFolder;
        g_currentFolder = "/data/site-7";
        // Enough of a model and a georeference that every command reaches its dialog.
        SetGrid(3, 2, 2);
        model().Allocate(3, 2, 2);
        g_dataSetTable.count = 1;
        COrvandelData3D& first = *g_dataSetTable.DataSet(0);
        // Records whether the data set came with a georeference, so that the destructor removes
        // only one that was made here.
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
    // Titles are the finished captions: the KML and the "Extract data" rows end in a blank in the
    // menu but not here.
    const struct {
        int id;
        const char* title;
    } rows[] = {
        {ID_OPEN_GRID_MODEL, "Open 3D grid model (.md3)"},
        {ID_SAVE_MD3, "Save 3D grid model (.md3)"},
        {ID_OPEN_GRID_MODEL_XML, "Open 3D grid model (.xml)"},
        {ID_SAVE_GRID_MODEL_XML, "Save 3D grid model (.xml)"},
        {ID_SAVE_TEXT_FORMAT, "Save text format file"},
        {ID_OPEN_TEXT_FORMAT, "Open text format file"},
        {ID_SAVE_SLICE_TEXT, "Save current slice to text (for surfer) format file"},
        {ID_SAVE_DXF, "Save current display image to a DXF file"},
        {ID_SAVE_SLICE_UCD, "Save current slice to an UCD file (.inp)"},
        {ID_SAVE_MODEL_UCD, "Save 3D model to an UCD file (.inp)"},
        {ID_SAVE_KML, "Save current plan view to a KML file"},
        {ID_OPEN_DISPERSION_CURVE_FILE, "Open a dispersion curve file (.pvs : 3D data from Brevka)"},
        {ID_OPEN_DISPERSION_CURVE_FILES,
         "Open dispersion curve files (.pvs : 3D data from Brevka) with option"},
        {ID_OPEN_RANDOM_TOPOGRAPHY, "Open random topography data"},
        {ID_OPEN_2D_TEXT_DATA, "Open 2D text data"},
        {ID_SAVE_SLICE_SNAPSHOT, "Save current slice as snapshot (Pellion) format"},
        {ID_OPEN_CONTOUR, "Open contour file"},
        {ID_EXTRACT_DATA_AT_FILE, "Extract data at imported file"},
        {ID_SAVE_DISPLAY_IMAGE, "Save display image to a file"},
        {ID_IMPORT_LOG_TEXT, "Import log data files (text file)"},
        {ID_IMPORT_LOG_XML, "Import log data files (XML file)"},
        {ID_OPEN_OBS_FILE, "Open obs file"},
        {ID_OPEN_AFT_FILE, "Open aft file"},
        {ID_READ_TRAVELTIME, "Read 3D traveltime data"},
        {ID_READ_TRAVELTIME_AND_COMPARE, "Read 3D traveltime data and save comparison"},
        {ID_READ_AND_SAVE_ORVANDEL_FILE, "Read and save orvandel file"},
        {ID_MAKE_ORVANDEL_FILES, "Make orvandel files"},
        {ID_EXTRACT_SECTION_FROM_FILE, "Extract a 2D section from a file and show it by Strovik"},
    };
    for (const auto& row : rows) {
        // Without this, a command that opens no dialog would be judged by the one its predecessor
        // left in the records.
        ui.Clear();
        const CommandEntry* entry = FindCommand(row.id);
        ASSERT_NE(entry, nullptr) << row.id;
        entry->run(context);
        // The first open or save request is the one compared; records of other kinds are passed
        // over. If there is none the pointer stays null, and the ASSERT below ends the test before
        // it is used.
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
    // There is no fixture here, so the folder is restored by hand. The checks in between are
    // EXPECTs, which carry on after a failure, so the last line is still reached.
    const std::string saved = g_currentFolder;
    g_currentFolder = "/data/x";
    const FileDialogRequest open = CommandFileDialog(ID_FILE_OPEN, "All Files (*.*)|*.*", "*.md3");
    // The menu text is "&Open Strovik file (.geo) or 3D grid model (.md3)...\tCtrl+O". The
    // ampersand and everything from the tab on are gone, while the three dots stay.
    EXPECT_EQ(open.title, "Open Strovik file (.geo) or 3D grid model (.md3)...");
    EXPECT_EQ(open.filter, "All Files (*.*)|*.*");
    EXPECT_EQ(open.initialName, "*.md3");
    EXPECT_EQ(open.initialFolder, "/data/x");
    // The menu text of this command ends in a blank, which the title must not have.
    EXPECT_EQ(CommandFileDialog(ID_EXTRACT_DATA_AT_FILE, "").title, "Extract data at imported file");
    EXPECT_EQ(CommandFileDialog(1, "").title, "") << "a command without a menu row";
    g_currentFolder = saved;
}

} // namespace

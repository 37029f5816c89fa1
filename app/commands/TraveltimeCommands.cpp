/*
 * The commands move traveltimes between files, the shared g_traveltimeData, the grid model and the
 * shared g_refractionSection. Handlers that read a file stop quietly on a cancelled dialog, and a
 * negative count from the reader ends them without a further message. Calculated times have to be
 * read into the picks before WriteCalculatedTimesToSection can carry them into a section, which it
 * matches by shot and trace and then offers to save.
 */
#include "app/commands/TraveltimeCommands.h"

#include "app/CommandFileDialog.h"
#include "app/TheGridModel.h"
#include "app/ViewDisplayState.h"
#include "app/VoxtraDoc.h"
#include "app/dialogs/DlgLineNumber.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "model/section/OrvandelData3D.h"
#include "model/traveltime/RefractionSurveys.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/Format.h"
#include "platform/UserInteraction.h"
#include "platform/WriteTarget.h"

#include <cmath>
#include <optional>
#include <string>

namespace
{

std::optional<std::string> AskOpen(int command, const char* description)
{
    return UI().FileOpen(CommandFileDialog(command, std::string(description) + "|*.*", "*.*"));
}

std::optional<std::string> AskSave(int command, const char* description)
{
    return UI().FileSave(CommandFileDialog(command, std::string(description) + "|*.*", "*.*"));
}

// One filled list is enough here, so sources without picks can already be saved;
// UpdateTraveltimeCommands asks for all three.
bool UpdateSaveObsFile(const CommandContext&)
{
    const CTraveltimeData& d = g_traveltimeData;
    return d.SourceCount() > 0 || d.ReceiverCount() > 0 || d.PickCount() > 0;
}

bool UpdateTraveltimeCommands(const CommandContext&)
{
    const CTraveltimeData& d = g_traveltimeData;
    return d.SourceCount() >= 1 && d.ReceiverCount() >= 1 && d.PickCount() >= 1;
}

bool UpdateReadTraveltimeAndCompare(const CommandContext&)
{
    return g_traveltimeData.PickCount() >= 1;
}

// A model that is topography alone has NZ = 0 and leaves the command disabled.
bool UpdateModelCells(const CommandContext&)
{
    const CGridModel& m = TheGridModel();
    return m.NX >= 1 && m.NY >= 1 && m.NZ >= 1;
}

void SaveObsFile(CommandContext&)
{
    const auto path = AskSave(ID_SAVE_OBS_FILE, "Obs file (*.*)");
    if (!path)
        return;
    // Snapping changes the shared sources themselves, so memory and file agree. It waits for the
    // path, so a cancelled dialog changes nothing, but a failed write leaves the sources snapped.
    g_traveltimeData.SnapSourceElevations();
    CWriteProblemNote why;
    if (!g_traveltimeData.WriteObsFile(*path))
        UI().Message(why.Appended(Sprintf("The obs file \"%s\" could not be written.", path->c_str())));
}

void OpenObsFile(CommandContext& context)
{
    const auto path = AskOpen(ID_OPEN_OBS_FILE, "Obs file (*.*)");
    if (!path)
        return;
    const int picks = g_traveltimeData.ReadObsFile(*path);
    if (picks < 0)
        return;
    UI().Message(Sprintf("# of traveltimes = %d", picks));
    context.doc.UpdateAllViews();
}

void ReadTraveltimes(CommandContext& context, int writeComparison)
{
    const auto path = AskOpen(writeComparison ? ID_READ_TRAVELTIME_AND_COMPARE : ID_READ_TRAVELTIME,
                              "Traveltime file (*.*)");
    if (!path)
        return;
    const int matched = g_traveltimeData.ReadCalculatedTraveltimes(*path, writeComparison);
    // A file that could not be read has said why.
    if (matched < 0)
        return;
    UI().Message(Sprintf("# of compatible traveltimes = %d", matched));
    context.doc.UpdateAllViews();
}

void ClearTraveltimeData(CommandContext& context)
{
    // The points and lines are the topography's and the survey's, not the traveltimes'.
    g_traveltimeData.receivers.clear();
    g_traveltimeData.sources.clear();
    g_traveltimeData.picks.clear();
    context.doc.UpdateAllViews();
}

void ReadAndSaveOrvandelFile(CommandContext&)
{
    const auto path = AskOpen(ID_READ_AND_SAVE_ORVANDEL_FILE, "Existed Orvandel file (*.*)");
    if (!path)
        return;
    // Storage follows the file's content, so the section's limits cost nothing until read.
    COrvandelData3D& section = *g_refractionSection;
    // The section is shared: whatever it held is lost once a path is chosen, even if the file
    // cannot be read or the line number dialog is cancelled.
    section.FreeArrays();
    section.InitAndClear(7000, 7000, 501, 0, 0, 0);
    if (section.ReadSectionFile(*path) < 0)
        return;
    CDlgLineNumber dialog;
    dialog.lineNumber = 1;
    if (dialog.DoModal() != IDOK)
        return;
    // The empty path means that the section just loaded is used as it stands instead of being read
    // again.
    WriteCalculatedTimesToSection(std::string(), dialog.lineNumber);
}

void MakeOrvandelFilesCommand(CommandContext& context)
{
    const auto path = AskOpen(ID_MAKE_ORVANDEL_FILES, "Traveltime file (*.*)");
    if (!path)
        return;
    const int matched = g_traveltimeData.ReadCalculatedTraveltimes(*path, 0);
    if (matched < 0)
        return;
    UI().Message(Sprintf("# of compatible traveltimes = %d", matched));
    // Runs after the read because the picks must hold the new calculated times first. Zero matches
    // do not stop it; only a failed read does.
    MakeOrvandelFiles();
    context.doc.UpdateAllViews();
}

void OpenAftFile(CommandContext& context)
{
    const auto path = AskOpen(ID_OPEN_AFT_FILE, "aft file (*.*)");
    if (!path)
        return;
    int cells = 0;
    // A file that could not be read has said why and changed nothing.
    if (TheGridModel().ReadAftFile(*path, &cells) < 0)
        return;
    // Records that reached no cell changed nothing: such a file is not what the model came from.
    UI().Message(Sprintf("Number of cells = %d", cells));
    if (cells > 0)
        context.doc.ModelReadFrom(*path);
    // The file sizes the grid: the plan's level may lie beyond it.
    context.doc.m_iMode2D = 0;
    context.display.KeepSliceWithin(g_dataSetTable.pGridModel->NZ);
    context.doc.UpdateAllViews();
}

const CommandEntry kCommands[] = {
    {ID_SAVE_OBS_FILE, SaveObsFile, UpdateSaveObsFile},
    {ID_OPEN_OBS_FILE, OpenObsFile, {}},
    {ID_OPEN_AFT_FILE, OpenAftFile, {}},
    {ID_READ_TRAVELTIME, [](CommandContext& c) { ReadTraveltimes(c, 0); }, UpdateTraveltimeCommands},
    {ID_READ_TRAVELTIME_AND_COMPARE, [](CommandContext& c) { ReadTraveltimes(c, 1); },
     UpdateReadTraveltimeAndCompare},
    {ID_CLEAR_TRAVELTIME_DATA, ClearTraveltimeData, UpdateTraveltimeCommands},
    {ID_READ_AND_SAVE_ORVANDEL_FILE, ReadAndSaveOrvandelFile, UpdateModelCells},
    {ID_MAKE_ORVANDEL_FILES, MakeOrvandelFilesCommand, {}},
};

} // namespace

// Returns -1 when the section file cannot be read, otherwise the number of nodes matched, whether
// or not the result was saved. With an empty path the caller must have loaded g_refractionSection
// beforehand.
int WriteCalculatedTimesToSection(const std::string& sectionPath, int lineNumber)
{
    COrvandelData3D& section = *g_refractionSection;
    if (!sectionPath.empty()) {
        section.FreeArrays();
        section.InitAndClear(7000, 7000, 501, 0, 0, 0);
        if (section.ReadSectionFile(sectionPath) < 0)
            return -1;
    }
    int matched = 0;
    for (const CPickRecord& pick : g_traveltimeData.picks) {
        if (pick.dataSet != lineNumber - 1 || pick.calculatedTime < 0.0f)
            continue;
        // Shots and traces outside the file's section are picks of another section.
        if (pick.shot < 0 || pick.shot >= section.LineCount())
            continue;
        auto& nodes = section.lines[static_cast<size_t>(pick.shot)].nodes;
        // Tested before the cast below, which would turn -1 into a huge index.
        if (pick.trace < 0 || pick.trace >= static_cast<int>(nodes.size()))
            continue;
        COrvandelData::Node& node = nodes[static_cast<size_t>(pick.trace)];
        const float e = node.elevation;
        // In this section the elevation field holds the node's time. With 120.4 there, an observed
        // 120.0 matches, and a calculated 118.7 leaves value 120.4 and elevation 118.7. A
        // difference of exactly 1 does not match. A later pick for the same node is compared with
        // 118.7, no longer with 120.4.
        if (std::fabs(pick.observedTime - e) < 1.0f) {
            node.value = e;
            node.elevation = pick.calculatedTime;
            ++matched;
        }
    }
    // Without a match the section keeps its data type and no save is offered.
    if (matched == 0)
        return 0;
    section.dataType = 3;
    // The save dialog appears only after the model's pick velocity file gave a positive result.
    if (g_dataSetTable.pGridModel != nullptr && g_dataSetTable.pGridModel->WritePickVelocityFile() > 0) {
        const auto path = AskSave(ID_READ_AND_SAVE_ORVANDEL_FILE, "New Orvandel file (*.*)");
        CWriteProblemNote why;
        // A cancelled dialog leaves path empty, which skips both the write and the message.
        if (path && !section.WriteSectionFile(*path, section.dataType, 0))
            UI().Message(why.Appended(Sprintf("The file \"%s\" could not be written.", path->c_str())));
    }
    return matched;
}

std::span<const CommandEntry> TraveltimeCommands()
{
    return kCommands;
}

/*
 * Maps command ids to calls on the main frame or on the document's dialogs, together with each
 * item's enabled and ticked state. Frame work goes through OnFrame, which does nothing when the
 * context has no frame, so these handlers can run without a window. The table is built once, on
 * the first call, and the returned span refers to it.
 */
#include "app/commands/FrameCommands.h"

#include "app/VoxtraDoc.h"
#include "model/DataSetTable.h"

#include <vector>

namespace
{

// The frame's work; nothing where no frame runs the command.
template <typename Work> std::function<void(CommandContext&)> OnFrame(Work work)
{
    // The work is captured by copy because the entry keeps it long after OnFrame has returned.
    return [work](CommandContext& c) {
        if (c.frame)
            work(*c.frame);
    };
}

CommandEntry BarEntry(int id, IMainFrame::Bar bar)
{
    return {id, OnFrame([bar](IMainFrame& f) { f.ToggleBar(bar); }), ItemKind::Check,
            [bar](const CommandContext& c) {
                // Enabled even without a frame, but then unticked; the null test must come before
                // the bar is asked for.
                return CommandState{true, c.frame && c.frame->BarShown(bar)};
            }};
}

bool GridPresent(const CommandContext&)
{
    return OnUpdateGridPresent(g_dataSetTable.pGridModel);
}

bool Never(const CommandContext&)
{
    return false;
}

} // namespace

std::span<const CommandEntry> FrameCommands()
{
    static const std::vector<CommandEntry> entries = [] {
        std::vector<CommandEntry> t = {
            {ID_FILE_NEW, OnFrame([](IMainFrame& f) { f.NewFile(); }), {}},
            {ID_FILE_OPEN, OnFrame([](IMainFrame& f) { f.OpenFile(); }), {}},
            {ID_FILE_SAVE, OnFrame([](IMainFrame& f) { f.SaveFile(); }), {}},
            {ID_FILE_PRINT, OnFrame([](IMainFrame& f) { f.Print(); }), {}},
            {ID_FILE_PRINT_PREVIEW, OnFrame([](IMainFrame& f) { f.PrintPreview(); }), {}},
            {ID_FILE_PRINT_SETUP, OnFrame([](IMainFrame& f) { f.PrintSetup(); }), {}},
            {ID_APP_ABOUT, OnFrame([](IMainFrame& f) { f.About(); }), {}},
            {ID_APP_EXIT, OnFrame([](IMainFrame& f) { f.Exit(); }), {}},
            BarEntry(ID_VIEW_TOOLBAR, IMainFrame::Bar::Toolbar),
            BarEntry(ID_VIEW_STATUS_BAR, IMainFrame::Bar::StatusBar),
            {ID_AXIS_CONFIGURATION,
             [](CommandContext& c) {
                 // The dialog is the document's and opens with or without a frame; only the
                 // repaint needs one, and only after an accepted edit.
                 if (c.doc.EditAxisSettings() && c.frame)
                     c.frame->RepaintPicture();
             },
             {}},
            {ID_INVESTIGATION_INFORMATION, [](CommandContext& c) { c.doc.OnInvestigationInformation(); },
             GridPresent},
            {ID_DATA_ACQUISITION_INFORMATION, [](CommandContext& c) { c.doc.OnDataAcquisitionInformation(); },
             GridPresent},
        };
        for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_HELP, ID_CONTEXT_HELP,
                       ID_NEXT_PANE, ID_PREV_PANE})
            t.push_back({id, {}, Never});
        // Each row captures its own index. With three recent files rows 0 to 2 are enabled and row
        // 3 is not.
        for (int row = 0; row < kRecentFileRows; ++row)
            t.push_back({ID_FILE_MRU_FILE1 + row,
                         OnFrame([row](IMainFrame& f) { f.OpenRecentFile(static_cast<size_t>(row)); }),
                         [row](const CommandContext& c) {
                             return c.frame && static_cast<size_t>(row) < c.frame->RecentFileCount();
                         }});
        return t;
    }();
    return entries;
}

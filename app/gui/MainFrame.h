// Voxtra's main frame: menu 128, toolbar 128, the accelerators and the five-pane status bar from
// the command tables, the idle-time update rules, the recent files, printing and the question
// before closing. It lives for the whole run; File New and File Open reuse its one document.
#pragma once

#include "app/RecentFiles.h"
#include "app/StartUp.h"
#include "app/commands/FrameCommands.h"

#include <wx/docview.h>
#include <wx/timer.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CVoxtraCanvas;
class CVoxtraDoc;
class wxMenu;
class wxPrintData;

class CMainFrame : public wxDocParentFrame, public IMainFrame
{
public:
    CMainFrame(wxDocManager* manager, CVoxtraDoc& document);
    ~CMainFrame() override;

    CVoxtraCanvas* Canvas() const { return m_canvas; }
    // Opens a file into the one document; false leaves the document's path as it was.
    bool OpenPath(const std::string& path);
    // The one wx document of the run.
    wxDocument* Document() const;
    // False when the toolbar or the status bar could not be made: the program cannot start.
    bool Created() const { return m_created; }
    // Writes a status pane as plain text: from then on it shows what the view writes, not a key.
    void SetPlainPane(int pane, const wxString& text);
    // The geometry the profile keeps: the frame's top-left corner and the window's size within
    // the window manager's frame.
    WindowRect StoredGeometry() const;
    // "<name> - Strovik3D", the document's title included.
    void ShowDocumentTitle(const std::string& path);

private:
    void RestoreGeometry(const WindowRect& rect);
    wxPoint FrameCorner() const;
    bool CreateToolbar();
    bool CreateStatus();
    void BuildMenuBar();
    void FillMenus();
    void RefreshRecentFiles();

    void OnCommand(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void ShowKeyStates();
    void OnCloseWindow(wxCloseEvent& event);

    // IMainFrame: the work of the frame's commands (app/commands/FrameCommands.h).
    void NewFile() override;
    void OpenFile() override;
    void SaveFile() override;
    void Print() override;
    void PrintPreview() override;
    void PrintSetup() override;
    void About() override;
    void Exit() override;
    bool BarShown(Bar bar) const override;
    void ToggleBar(Bar bar) override;
    size_t RecentFileCount() const override;
    void OpenRecentFile(size_t index) override;
    void RepaintPicture() override;

    CVoxtraDoc& m_document;
    CVoxtraCanvas* m_canvas = nullptr;
    wxMenu* m_fileMenu = nullptr;
    // The menu bar's own menus by title, until their rows are made.
    std::map<std::string, wxMenu*> m_unfilledMenus;
    CRecentFiles m_recentFiles;
    std::unique_ptr<wxPrintData> m_printData;
    std::vector<bool> m_plainPanes;
    std::vector<int> m_paneWidths;
    wxTimer m_keyTimer;
    bool m_created = false;
    // The stored size within the window manager's frame, given back once the frame is known.
    wxSize m_restoredSize;
    wxPoint m_restoredCorner;
    bool m_restorePending = false;
    int m_restoreTries = 0;
    wxTimer m_restoreTimer;
};

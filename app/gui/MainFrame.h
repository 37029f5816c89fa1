// Voxtra's main frame: menu 128, toolbar 128, the accelerators and the five-pane status bar from
// the command tables, the idle-time update rules, the recent files, printing and the question
// before closing. It lives for the whole run; File New and File Open reuse its one document.
#pragma once

#include "app/RecentFiles.h"

#include <wx/docview.h>

#include <memory>

class CVoxtraCanvas;
class CVoxtraDoc;
class wxMenu;
class wxPrintData;

class CMainFrame : public wxDocParentFrame
{
public:
    CMainFrame(wxDocManager* manager, CVoxtraDoc& document);
    ~CMainFrame() override;

    CVoxtraCanvas* Canvas() const { return m_canvas; }
    // Opens a file into the one document; false leaves the document's path as it was.
    bool OpenPath(const std::string& path);
    // The one wx document of the run.
    wxDocument* Document() const;

private:
    bool CreateToolbar();
    bool CreateStatus();
    void BuildMenuBar();
    void RefreshRecentFiles();
    // "<name> - Strovik3D", the document's title included.
    void ShowDocumentTitle(const std::string& path);

    void OnCommand(wxCommandEvent& event);
    void RunMenuCommand(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnPrint(bool direct);
    void OnPrintPreview();
    void OnPrintSetup();
    void OnAbout();

    CVoxtraDoc& m_document;
    CVoxtraCanvas* m_canvas = nullptr;
    wxMenu* m_fileMenu = nullptr;
    CRecentFiles m_recentFiles;
    std::unique_ptr<wxPrintData> m_printData;
};

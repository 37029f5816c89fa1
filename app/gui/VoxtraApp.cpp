// Voxtra's application object and start-up: the current data folder, the recent files and the
// one document template, the document, frame and view, the file named on the command line, the
// geometry mode, and the window shown.
#include "app/CommandWork.h"
#include "app/StartUp.h"
#include "app/ViewParts.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/gui/MainFrame.h"
#include "app/gui/VoxtraWxView.h"
#include "foundation/helpers/Globals.h"
#include "model/DataSetTable.h"
#include "model/GridModel.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"
#include "wxui/SettingsStoreWatch.h"
#include "wxui/WxUserInteraction.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The wx face of the one document: Open and Save arrive at the frame, which hands them to
// CVoxtraDoc; wx never makes a second document, so nothing here holds state.
class CVoxtraWxDocument : public wxDocument
{
public:
    bool OnNewDocument() override
    {
        if (CVoxtraDoc* doc = TheDocument())
            doc->OnNewDocument();
        return wxDocument::OnNewDocument();
    }
    bool OnOpenDocument(const wxString& filename) override
    {
        CVoxtraDoc* doc = TheDocument();
        bool opened = false;
        if (doc)
            RunCommandWork([&] { opened = doc->OpenFile(std::string(filename.utf8_str())); });
        if (!opened)
            return false;
        SetFilename(filename, true);
        Modify(false);
        UpdateAllViews();
        return true;
    }
    bool OnSaveDocument(const wxString& filename) override
    {
        CVoxtraDoc* doc = TheDocument();
        return doc && doc->SaveFile(std::string(filename.utf8_str()));
    }
    // The document keeps no unsaved state of its own to ask about.
    bool OnSaveModified() override { return true; }
    bool IsModified() const override { return false; }

    wxDECLARE_DYNAMIC_CLASS(CVoxtraWxDocument);
};
wxIMPLEMENT_DYNAMIC_CLASS(CVoxtraWxDocument, wxDocument);

} // namespace

class CVoxtraApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<CWxUserInteraction> m_ui;
    // Live until the process ends, as the document of the run and its 3D scene.
    CVoxtraDoc* m_document = nullptr;
    CViewParts* m_parts = nullptr;
};

wxIMPLEMENT_APP(CVoxtraApp);

bool CVoxtraApp::OnInit()
{
    // The arguments as the parser split them; no toolkit flag is taken from them.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i].utf8_str());

    SetAppName("Strovik3D");
    wxInitAllImageHandlers();
    m_ui = std::make_unique<CWxUserInteraction>("Strovik3D");
    SetUI(m_ui.get());
    if (const std::string said = CSettingsStore::Instance().StartupMessage(); !said.empty())
        UI().Message(said);
    WatchSettingsStore(*this);

    g_currentFolder = DetermineCurrentFolder();

    auto* manager = new wxDocManager;
    manager->SetMaxDocsOpen(1);
    new wxDocTemplate(manager, "Strovik3d Document", "*", "", "", "Strovik3d Document", "Strovik3d View",
                      CLASSINFO(CVoxtraWxDocument), CLASSINFO(CVoxtraWxView));

    m_document = new CVoxtraDoc;
    SetTheDocument(m_document);
    // Before any model file is read, so that its camera is the scene's.
    m_parts = new CViewParts(*m_document);
    m_document->AttachScene(m_parts);

    auto* frame = new CMainFrame(manager, *m_document);
    if (!frame->Created()) {
        frame->Destroy();
        return false;
    }
    SetTopWindow(frame);
    // The grid model lives for the run; the view makes it when the view is built, this until then.
    g_dataSetTable.EnsureGridModel();
    m_document->SetUpdateAllViews([frame] {
        if (wxDocument* doc = frame->Document())
            doc->UpdateAllViews();
    });
    m_document->SetShowModelFile([frame](const std::string& path) { frame->ShowDocumentTitle(path); });

    if (!manager->CreateDocument(wxEmptyString, wxDOC_NEW))
        return false;
    // The wx view made the program's view.
    if (CVoxtraView* view = TheView())
        view->SetParts(m_parts);
    frame->SetTitle("Untitled - Strovik3D");
    if (wxDocument* doc = frame->Document())
        doc->SetTitle("Untitled");
    if (!arguments.empty()) {
        const std::string& path = arguments[0];
        if (!wxFileName::IsFileReadable(wxString::FromUTF8(path))) {
            UI().Message("Failed to open document.");
            return false;
        }
        frame->OpenPath(path);
    }
    g_geometryMode = GeometryModeFromArguments(arguments, g_geometryMode);

    frame->Show(true);
    frame->Update();
    return true;
}

int CVoxtraApp::OnExit()
{
    if (wxDocManager* manager = wxDocManager::GetDocumentManager()) {
        manager->Clear(true);
        delete manager;
    }
    SetUI(nullptr);
    return wxApp::OnExit();
}

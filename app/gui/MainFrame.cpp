#include "app/gui/MainFrame.h"

#include "app/CommandFileDialog.h"
#include "app/CommandTable.h"
#include "app/CommandWork.h"
#include "app/StartUp.h"
#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandRegistry.h"
#include "app/drawing/ToolbarArt.h"
#include "app/gui/StatusPaneWidths.h"
#include "app/gui/VoxtraWxView.h"
#include "app/gui/WxRadioItems.h"
#include "foundation/contracts/BedrockParameters.h"
#include "foundation/helpers/Globals.h"
#include "platform/UserInteraction.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bmpbndl.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/image.h>
#include <wx/kbdstate.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace
{

// The toolkit takes menu ids below 0x7fff only: the program's commands (32771 on) and the
// framework's (57600 on) each sit in a block of their own below that.
constexpr int kProgramFirst = 32768, kProgramWx = 20000;
constexpr int kFrameworkFirst = ID_FILE_NEW, kFrameworkWx = 24000;
constexpr int kRecentLast = ID_FILE_MRU_FILE1 + kRecentFileRows - 1;

int WxId(int command)
{
    return command >= kFrameworkFirst ? command - kFrameworkFirst + kFrameworkWx
                                      : command - kProgramFirst + kProgramWx;
}

int CommandOf(int wxId)
{
    return wxId >= kFrameworkWx ? wxId - kFrameworkWx + kFrameworkFirst : wxId - kProgramWx + kProgramFirst;
}

// The shortcut after a tab in a menu text becomes a toolkit accelerator; a shortcut that is not
// in the accelerator table is only text and keeps its blanks instead of the tab.
wxString MenuLabel(std::string_view text)
{
    std::string label(text);
    const size_t tab = label.find('\t');
    if (tab == std::string::npos)
        return wxString::FromUTF8(label);
    std::string shortcut = label.substr(tab + 1);
    bool bound = false;
    for (const Accelerator& a : MainAccelerators())
        if (a.key == Key::Letter && a.modifiers == Accelerator::kCtrl &&
            shortcut == std::string("Ctrl+") + a.letter)
            bound = true;
    if (!bound)
        label[tab] = ' ';
    return wxString::FromUTF8(label);
}

// A drawn square picture of `pixels`, straightened from cairo's premultiplied pixels.
wxBitmap SquareBitmap(const std::vector<uint32_t>& argb, int pixels)
{
    if (argb.empty())
        return wxBitmap();
    wxImage image(pixels, pixels, false);
    image.InitAlpha();
    // Straight into the image's own rows: the pictures are made at every start.
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    const size_t count = static_cast<size_t>(pixels) * static_cast<size_t>(pixels);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = argb[i];
        const unsigned a = p >> 24;
        const auto straight = [a](uint32_t c) {
            return static_cast<unsigned char>(a ? std::min(255u, (c * 255u + a / 2) / a) : 0u);
        };
        rgb[3 * i] = straight((p >> 16) & 0xff);
        rgb[3 * i + 1] = straight((p >> 8) & 0xff);
        rgb[3 * i + 2] = straight(p & 0xff);
        alpha[i] = static_cast<unsigned char>(a);
    }
    return wxBitmap(image);
}

// The drawn picture of a toolbar-only command at `pixels` square.
wxBitmap DrawnBitmap(int id, int pixels)
{
    return SquareBitmap(ToolbarPicture(id, pixels), pixels);
}

// The window's icon at the sizes window managers and task bars ask for.
wxIconBundle ProgramIcons()
{
    wxIconBundle icons;
    for (int pixels : {16, 32, 48, 64}) {
        wxIcon icon;
        icon.CopyFromBitmap(SquareBitmap(ProgramIconPicture(pixels), pixels));
        icons.AddIcon(icon);
    }
    return icons;
}

// A button's picture, drawn at each size the toolkit asks for when it first asks: a start draws
// only the size the screen shows, and every scale gets a sharp drawing, not a stretched copy.
class CDrawnBitmaps : public wxBitmapBundleImpl
{
public:
    explicit CDrawnBitmaps(int id) : m_id(id) {}
    wxSize GetDefaultSize() const override { return wxSize(16, 16); }
    wxSize GetPreferredBitmapSizeAtScale(double scale) const override
    {
        const int pixels = std::max(1, static_cast<int>(std::lround(16.0 * scale)));
        return wxSize(pixels, pixels);
    }
    wxBitmap GetBitmap(const wxSize& size) override
    {
        const int pixels = std::max(1, std::min(size.x, size.y));
        auto it = m_drawn.find(pixels);
        if (it == m_drawn.end())
            it = m_drawn.emplace(pixels, DrawnBitmap(m_id, pixels)).first;
        return it->second;
    }

private:
    int m_id;
    std::map<int, wxBitmap> m_drawn;
};

wxBitmapBundle ToolBitmap(int id)
{
    return wxBitmapBundle::FromImpl(new CDrawnBitmaps(id));
}

#ifdef __WXGTK__
// Nothing on the toolbar may reach for the desktop's icon theme, whose loading costs every start
// some ten milliseconds: the overflow button shows the drawn mark, and the indicator that a radio
// tool keeps hidden gets no picture (the theme's is an SVG, which would start the SVG renderer).
// The rule names the tool buttons, so that the overflow menu's radio rows keep their dots.
void KeepToolbarOffTheIconTheme(wxToolBar& toolbar)
{
    GtkWidget* bar = toolbar.GetHandle();
    if (bar && GTK_IS_BIN(bar) && !GTK_IS_TOOLBAR(bar))
        bar = gtk_bin_get_child(GTK_BIN(bar));
    if (!bar || !GTK_IS_TOOLBAR(bar))
        return;
    // The overflow button is the bar's one child that is not a tool item.
    gtk_container_forall(
        GTK_CONTAINER(bar),
        [](GtkWidget* child, gpointer) {
            if (GTK_IS_TOOL_ITEM(child) || !GTK_IS_BIN(child))
                return;
            GtkWidget* image = gtk_bin_get_child(GTK_BIN(child));
            if (!image || !GTK_IS_IMAGE(image))
                return;
            const int scale = gtk_widget_get_scale_factor(image);
            cairo_surface_t* surface =
                cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16 * scale, 16 * scale);
            cairo_t* cr = cairo_create(surface);
            const bool drawn = DrawToolbarPicture(cr, kOverflowPicture, 16 * scale);
            cairo_destroy(cr);
            if (drawn && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
                cairo_surface_set_device_scale(surface, scale, scale);
                gtk_image_set_from_surface(GTK_IMAGE(image), surface);
            }
            cairo_surface_destroy(surface);
        },
        nullptr);
    static GtkCssProvider* const hiddenIndicators = [] {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "toolbar toolbutton radio { -gtk-icon-source: none; }", -1,
                                        nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return css;
    }();
    (void)hiddenIndicators;
}
#endif

wxItemKind WxKind(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Check:
        return wxITEM_CHECK;
    case ItemKind::Radio:
        return wxITEM_RADIO;
    case ItemKind::Plain:
        break;
    }
    return wxITEM_NORMAL;
}

int KeyCode(const Accelerator& a)
{
    switch (a.key) {
    case Key::Letter:
        return a.letter;
    case Key::Insert:
        return WXK_INSERT;
    case Key::Delete:
        return WXK_DELETE;
    case Key::Back:
        return WXK_BACK;
    case Key::F1:
        return WXK_F1;
    case Key::F6:
        return WXK_F6;
    }
    return 0;
}

int KeyFlags(const Accelerator& a)
{
    int flags = 0;
    if (a.modifiers & Accelerator::kCtrl)
        flags |= wxACCEL_CTRL;
    if (a.modifiers & Accelerator::kShift)
        flags |= wxACCEL_SHIFT;
    if (a.modifiers & Accelerator::kAlt)
        flags |= wxACCEL_ALT;
    return flags;
}

} // namespace

CMainFrame::CMainFrame(wxDocManager* manager, CVoxtraDoc& document)
    : wxDocParentFrame(manager, nullptr, wxID_ANY, "Strovik3D"), m_document(document),
      m_printData(std::make_unique<wxPrintData>())
{
    SetIcons(ProgramIcons());
    RestoreGeometry(ReadWindowRect());

    m_canvas = new CVoxtraCanvas(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_canvas, 1, wxEXPAND);
    SetSizer(sizer);

    m_recentFiles.Load();
    BuildMenuBar();
    m_created = CreateToolbar() && CreateStatus();

    std::vector<wxAcceleratorEntry> entries;
    for (const Accelerator& a : MainAccelerators())
        entries.emplace_back(KeyFlags(a), KeyCode(a), WxId(a.id));
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));

    for (int id : BoundCommandIds(MainMenu(), MainToolbar(), MainAccelerators())) {
        Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, WxId(id));
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this, WxId(id));
    }
    // The recent-file rows after the first come and go with the list.
    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this, WxId(ID_FILE_MRU_FILE1 + 1), WxId(kRecentLast));
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateUI, this, WxId(ID_FILE_MRU_FILE1 + 1), WxId(kRecentLast));
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        ShowKeyStates();
        event.Skip();
    });
    // The lock keys change while the program waits: the panes follow within a blink.
    m_keyTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowKeyStates(); });
    m_keyTimer.Start(250);
}

CMainFrame::~CMainFrame() = default;

// The titles show with the window; the rows, which no one sees before a menu opens, are made
// just after it has shown, which takes some milliseconds off every start. The keys work from the
// first moment, through the frame's accelerator table.
void CMainFrame::BuildMenuBar()
{
    auto* bar = new wxMenuBar;
    for (const MenuRow& row : MainMenu()) {
        const std::string path(row.path);
        const std::string title = path.substr(0, path.find(" > "));
        if (m_unfilledMenus.count(title))
            continue;
        auto* menu = new wxMenu;
        m_unfilledMenus[title] = menu;
        bar->Append(menu, wxString::FromUTF8(title));
    }
    m_fileMenu = m_unfilledMenus["&File"];
    SetMenuBar(bar);
    CallAfter(&CMainFrame::FillMenus);
}

void CMainFrame::FillMenus()
{
    std::map<std::string, wxMenu*> menus = std::move(m_unfilledMenus);
    m_unfilledMenus.clear();
    if (menus.empty())
        return;
    // The menu of a " > " path, made (and hung into its parent) at its first row.
    std::function<wxMenu*(const std::string&)> menuOf = [&](const std::string& path) -> wxMenu* {
        auto it = menus.find(path);
        if (it != menus.end())
            return it->second;
        auto* menu = new wxMenu;
        menus[path] = menu;
        const size_t split = path.rfind(" > ");
        menuOf(path.substr(0, split))->AppendSubMenu(menu, wxString::FromUTF8(path.substr(split + 3)));
        return menu;
    };
    for (const MenuRow& row : MainMenu()) {
        wxMenu* menu = menuOf(std::string(row.path));
        if (row.id == 0)
            menu->AppendSeparator();
        else
            menu->Append(WxId(row.id), MenuLabel(row.text), wxEmptyString, WxKind(ItemKindOf(row.id)));
    }
    RefreshRecentFiles();
}

void CMainFrame::RefreshRecentFiles()
{
    if (!m_fileMenu)
        return;
    // The list stands where the "Recent File" row stands.
    size_t position = 0;
    bool found = false;
    const wxMenuItemList& items = m_fileMenu->GetMenuItems();
    size_t index = 0;
    for (wxMenuItem* item : items) {
        const int command = CommandOf(item->GetId());
        if (command >= ID_FILE_MRU_FILE1 && command <= kRecentLast) {
            if (!found)
                position = index;
            found = true;
        }
        ++index;
    }
    if (!found)
        return;
    for (int id = ID_FILE_MRU_FILE1; id <= kRecentLast; ++id)
        if (m_fileMenu->FindItem(WxId(id)))
            m_fileMenu->Destroy(WxId(id));
    const std::vector<std::string>& paths = m_recentFiles.Paths();
    if (paths.empty()) {
        m_fileMenu->Insert(position, WxId(ID_FILE_MRU_FILE1), "Recent File");
        m_fileMenu->Enable(WxId(ID_FILE_MRU_FILE1), false);
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        wxString name = wxString::FromUTF8(paths[i]);
        name.Replace("&", "&&");
        const wxString label = wxString::Format("&%zu ", i + 1) + name;
        m_fileMenu->Insert(position + i, WxId(ID_FILE_MRU_FILE1 + static_cast<int>(i)), label);
    }
}

bool CMainFrame::CreateToolbar()
{
    wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    if (!toolbar)
        return false;
#ifdef __WXGTK__
    KeepToolbarOffTheIconTheme(*toolbar);
#endif
    for (const ToolbarButton& button : MainToolbar()) {
        if (button.id == 0) {
            toolbar->AddSeparator();
            continue;
        }
        // The label names the button where it has to leave the bar for the overflow menu.
        const wxString tip = wxString::FromUTF8(ToolbarTip(button));
        toolbar->AddTool(WxId(button.id), tip, ToolBitmap(button.id), tip, WxKind(ItemKindOf(button.id)));
    }
    return toolbar->Realize();
}

bool CMainFrame::CreateStatus()
{
    const auto panes = StatusPanes();
    wxStatusBar* status = CreateStatusBar(static_cast<int>(panes.size()), wxSTB_DEFAULT_STYLE);
    if (!status)
        return false;
    std::vector<wxString> names;
    for (const StatusPane& pane : panes)
        names.push_back(wxString::FromUTF8(std::string(pane.text)));
    m_paneWidths = FittedPaneWidths(*status, names);
    status->SetStatusWidths(static_cast<int>(m_paneWidths.size()), m_paneWidths.data());
    SetStatusBarPane(0);
    m_plainPanes.assign(panes.size(), false);
    ShowKeyStates();
    return true;
}

void CMainFrame::SetPlainPane(int pane, const wxString& text)
{
    wxStatusBar* status = GetStatusBar();
    if (!status || pane < 0 || pane >= status->GetFieldsCount())
        return;
    if (static_cast<size_t>(pane) < m_plainPanes.size())
        m_plainPanes[static_cast<size_t>(pane)] = true;
    WidenPaneFor(*status, m_paneWidths, pane, text);
    status->SetStatusText(text, pane);
}

void CMainFrame::ShowKeyStates()
{
    wxStatusBar* status = GetStatusBar();
    if (!status)
        return;
    // The lock keys light their pane; OVR stays dark, as the view has no overwrite mode. A pane
    // the view has taken for the mouse position keeps what the view wrote.
    const auto panes = StatusPanes();
    for (size_t i = 1; i < panes.size() && i < m_plainPanes.size(); ++i) {
        if (m_plainPanes[i])
            continue;
        bool on = false;
        switch (panes[i].id) {
        case ID_INDICATOR_CAPS:
            on = wxGetKeyState(WXK_CAPITAL);
            break;
        case ID_INDICATOR_NUM:
            on = wxGetKeyState(WXK_NUMLOCK);
            break;
        case ID_INDICATOR_SCRL:
            on = wxGetKeyState(WXK_SCROLL);
            break;
        default:
            break;
        }
        const wxString text = on ? wxString::FromUTF8(std::string(panes[i].text)) : wxString();
        if (status->GetStatusText(static_cast<int>(i)) != text)
            status->SetStatusText(text, static_cast<int>(i));
    }
}

wxDocument* CMainFrame::Document() const
{
    wxDocManager* manager = GetDocumentManager();
    return manager ? manager->GetCurrentDocument() : nullptr;
}

void CMainFrame::ShowDocumentTitle(const std::string& path)
{
    const wxString name =
        path.empty() ? wxString("Untitled") : wxFileName(wxString::FromUTF8(path)).GetFullName();
    if (wxDocument* doc = Document())
        doc->SetTitle(name);
    SetTitle(name + " - Strovik3D");
}

bool CMainFrame::OpenPath(const std::string& path)
{
    if (!m_document.OpenFile(path))
        return false;
    if (wxDocument* doc = Document()) {
        doc->SetFilename(wxString::FromUTF8(path), true);
        doc->Modify(false);
        doc->UpdateAllViews();
    }
    ShowDocumentTitle(path);
    m_recentFiles.Add(path);
    m_recentFiles.Save();
    RefreshRecentFiles();
    if (m_canvas)
        m_canvas->Refresh(false);
    return true;
}

void CMainFrame::NewFile()
{
    m_document.OnNewDocument();
    if (wxDocument* doc = Document()) {
        doc->SetFilename(wxEmptyString, false);
        doc->SetDocumentSaved(false);
        doc->UpdateAllViews();
    }
    ShowDocumentTitle("");
}

void CMainFrame::OpenFile()
{
    std::optional<std::string> path = UI().FileOpen(CommandFileDialog(ID_FILE_OPEN, "All Files (*.*)|*.*"));
    if (path)
        OpenPath(*path);
}

void CMainFrame::SaveFile()
{
    wxDocument* doc = Document();
    const std::string current = doc ? std::string(doc->GetFilename().utf8_str()) : std::string();
    std::optional<std::string> written = m_document.Save(current);
    if (!written || !doc)
        return;
    doc->SetFilename(wxString::FromUTF8(*written), true);
    doc->Modify(false);
    ShowDocumentTitle(*written);
    m_recentFiles.Add(*written);
    m_recentFiles.Save();
    RefreshRecentFiles();
}

void CMainFrame::Print()
{
    wxPrintDialogData data(*m_printData);
    wxPrinter printer(&data);
    std::unique_ptr<wxPrintout> printout(
        Document() && Document()->GetFirstView() ? Document()->GetFirstView()->OnCreatePrintout() : nullptr);
    if (!printout)
        return;
    if (printer.Print(this, printout.get(), true))
        *m_printData = printer.GetPrintDialogData().GetPrintData();
}

void CMainFrame::PrintPreview()
{
    wxView* view = Document() ? Document()->GetFirstView() : nullptr;
    if (!view)
        return;
    wxPrintDialogData data(*m_printData);
    auto* preview = new wxPrintPreview(view->OnCreatePrintout(), view->OnCreatePrintout(), &data);
    if (!preview->IsOk()) {
        delete preview;
        UI().Message("There was a problem previewing.\nPerhaps your current printer is not set correctly?");
        return;
    }
    auto* frame = new wxPreviewFrame(preview, this, "Print Preview", wxDefaultPosition, GetSize());
    frame->Initialize();
    frame->Show();
}

void CMainFrame::PrintSetup()
{
    wxPageSetupDialogData data(*m_printData);
    wxPageSetupDialog dialog(this, &data);
    if (dialog.ShowModal() == wxID_OK)
        *m_printData = dialog.GetPageSetupDialogData().GetPrintData();
}

void CMainFrame::About()
{
    wxDialog dialog(this, wxID_ANY, "About Strovik3D");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "Strovik3D"), 0, wxALL, 10);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, "3D subsurface model builder of the Quellion suite"), 0,
               wxLEFT | wxRIGHT, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);
    dialog.SetSizerAndFit(sizer);
    dialog.ShowModal();
}

void CMainFrame::OnCommand(wxCommandEvent& event)
{
    const CommandEntry* entry = FindCommand(CommandOf(event.GetId()));
    if (!entry || !TheView()) {
        event.Skip();
        return;
    }
    if (!entry->run)
        return;
    CommandContext context{m_document, *TheView(), this};
    RunCommandWork([&] { entry->run(context); });
}

void CMainFrame::OnUpdateUI(wxUpdateUIEvent& event)
{
    const CommandEntry* entry = FindCommand(CommandOf(event.GetId()));
    if (!entry || !TheView())
        return;
    const CommandState state = StateOf(*entry, CommandContext{m_document, *TheView(), this});
    event.Enable(state.enabled);
    // A radio group moves its tick to the item ticked; taking it off one item by hand is refused
    // by the toolkit and would leave the group without a tick for a moment.
    if (event.IsCheckable() && (state.checked || entry->kind != ItemKind::Radio))
        event.Check(state.checked);
    if (entry->kind == ItemKind::Radio)
        ForgetLostRadioTick(GetMenuBar(), event.GetId());
}

void CMainFrame::Exit()
{
    Close();
}

bool CMainFrame::BarShown(Bar bar) const
{
    const wxWindow* window =
        bar == Bar::Toolbar ? static_cast<const wxWindow*>(GetToolBar()) : GetStatusBar();
    return window && window->IsShown();
}

void CMainFrame::ToggleBar(Bar bar)
{
    wxWindow* window = bar == Bar::Toolbar ? static_cast<wxWindow*>(GetToolBar()) : GetStatusBar();
    if (window) {
        window->Show(!window->IsShown());
        SendSizeEvent();
    }
}

size_t CMainFrame::RecentFileCount() const
{
    return m_recentFiles.Paths().size();
}

void CMainFrame::OpenRecentFile(size_t index)
{
    if (index >= m_recentFiles.Paths().size())
        return;
    const std::string path = m_recentFiles.Paths()[index];
    if (!wxFileName::FileExists(wxString::FromUTF8(path))) {
        // As the framework does: a recent file that is gone leaves the list.
        m_recentFiles.Remove(path);
        m_recentFiles.Save();
        RefreshRecentFiles();
        UI().Message("Failed to open document.");
        return;
    }
    OpenPath(path);
}

void CMainFrame::RepaintPicture()
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

// The window manager's frame is not known before the window first shows, and differs between
// window managers (none at all on a bare display): the stored size is the window's own, without
// that frame, and is given back as such once the frame is known, so a start shows the window as
// the last run left it. The position is the frame's top-left corner, which is where a move puts it.
void CMainFrame::RestoreGeometry(const WindowRect& rect)
{
    SetSize(rect.x, rect.y, rect.width, rect.height);
#ifdef __WXGTK__
    m_restoredSize = wxSize(rect.width, rect.height);
    m_restoredCorner = wxPoint(rect.x, rect.y);
    m_restoreTries = 0;
    m_restorePending = true;
    // A window manager tells its frame within moments of the first show (without one there is
    // none, and the size set stands), and may pass over a resize asked while it still places the
    // window: the geometry is looked at again until it holds, a few times and for a few seconds.
    m_restoreTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (++m_restoreTries > 12)
            m_restorePending = false;
        else
            wxWakeUpIdle();
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (!m_restorePending || !IsShown() || m_restoreTimer.IsRunning())
            return;
        // A window the user has maximised or minimised already is left as it is.
        if (IsMaximized() || IsIconized() || IsFullScreen()) {
            m_restorePending = false;
            return;
        }
        m_restoreTimer.StartOnce(250);
        const int frameWidth = m_decorSize.left + m_decorSize.right;
        const int frameHeight = m_decorSize.top + m_decorSize.bottom;
        if (frameWidth + frameHeight == 0)
            return;
        int width = 0, height = 0;
        GTKDoGetSize(&width, &height);
        if (wxSize(width, height) == m_restoredSize && FrameCorner() == m_restoredCorner) {
            m_restoreTimer.Stop();
            m_restorePending = false;
            return;
        }
        // The corner is given again with the size: the toolkit's own record of the place may be
        // the window's corner inside the frame by now, and a resize from it would move the frame.
        SetSize(m_restoredCorner.x, m_restoredCorner.y, m_restoredSize.x + frameWidth,
                m_restoredSize.y + frameHeight);
    });
#endif
}

// The frame's corner as the display has it. The toolkit keeps the place from move events, and
// one taken before the window manager has told the frame of this window holds the corner of the
// window inside it: stored, each start would put the frame there and the window would creep down
// by its title bar.
wxPoint CMainFrame::FrameCorner() const
{
#ifdef __WXGTK__
    if (GdkWindow* window = m_widget ? gtk_widget_get_window(m_widget) : nullptr) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(window, &frame);
        return wxPoint(frame.x, frame.y);
    }
#endif
    return GetPosition();
}

WindowRect CMainFrame::StoredGeometry() const
{
    const wxPoint at = FrameCorner();
    int width = 0, height = 0;
#ifdef __WXGTK__
    GTKDoGetSize(&width, &height);
#else
    GetSize(&width, &height);
#endif
    return WindowRect{at.x, at.y, width, height};
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto() && !UI().AskOkCancel("Are you sure you want to exit?")) {
        event.Veto();
        return;
    }
    // The shut-down profile: the window, the data folder, the bedrock parameters.
    SaveShutDownProfile(StoredGeometry(), g_currentFolder);
    if (m_document.m_pBedrock)
        SaveBedrockParameters(*m_document.m_pBedrock);
    m_recentFiles.Save();
    // The frame goes; the document and its wx glue go with the document manager at exit.
    Destroy();
}

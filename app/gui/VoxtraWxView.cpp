#include "app/gui/VoxtraWxView.h"

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/drawing/CairoDC.h"
#include "app/gui/MainFrame.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/print.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>

wxBEGIN_EVENT_TABLE(CVoxtraCanvas, wxScrolled<wxWindow>) EVT_PAINT(CVoxtraCanvas::OnPaint)
    EVT_SIZE(CVoxtraCanvas::OnSize) wxEND_EVENT_TABLE()

        namespace
{
    // The scroll area's side in logical units.
    constexpr double kScrollArea = 5000.0;

    // The cairo context under a wx DC: wxGTK 3 draws through cairo, so the screen, the printer and
    // the preview all hand over the context they draw on.
    cairo_t* CairoOf(wxGraphicsContext * gc)
    {
        return gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    }

    // What the plain view asks of the canvas and the frame; timer 2 is a wxTimer of its own.
    class CWxViewWindow : public IViewWindow, public wxTimer
    {
    public:
        explicit CWxViewWindow(CVoxtraCanvas* canvas) : m_canvas(canvas) {}
        int ClientWidth() const override { return m_canvas->GetClientSize().x; }
        int ClientHeight() const override { return m_canvas->GetClientSize().y; }
        void Invalidate() override { m_canvas->Refresh(true); }
        int SetTimer(int id, int milliseconds) override
        {
            Start(milliseconds);
            return id;
        }
        void KillTimer(int) override { Stop(); }
        void SetStatusPane(int pane, const std::string& text) override
        {
            if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(m_canvas)))
                frame->SetPlainPane(pane, wxString::FromUTF8(text));
        }
        CRect FrameRect() const override
        {
            auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(m_canvas));
            if (!frame)
                return {};
            const WindowRect r = frame->StoredGeometry();
            return CRect{r.x, r.y, r.x + r.width, r.y + r.height};
        }
        void Notify() override
        {
            if (CVoxtraView* view = TheView())
                view->OnTimer(CVoxtraView::kRotationTimer);
        }

    private:
        CVoxtraCanvas* m_canvas;
    };

    int KeyCode(const wxKeyEvent& event)
    {
        switch (event.GetKeyCode()) {
        case WXK_SHIFT:
            return CVoxtraView::VK_SHIFT;
        case WXK_ESCAPE:
            return CVoxtraView::VK_ESCAPE;
        case WXK_UP:
            return CVoxtraView::VK_UP;
        case WXK_DOWN:
            return CVoxtraView::VK_DOWN;
        default:
            return event.GetKeyCode();
        }
    }

    // Prints the current picture on one page.
    class CVoxtraPrintout : public wxPrintout
    {
    public:
        CVoxtraPrintout() : wxPrintout("Strovik3D") {}
        bool HasPage(int page) override { return page == 1; }
        void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override
        {
            *minPage = *maxPage = *pageFrom = *pageTo = 1;
        }
        bool OnPrintPage(int) override
        {
            wxDC* dc = GetDC();
            if (!dc)
                return false;
            int width = 0, height = 0;
            dc->GetSize(&width, &height);
            // A printer DC when printing, a memory DC in the preview.
            wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromUnknownDC(*dc);
            if (!gc)
                return false;
            CVoxtraCanvas::DrawOn(CairoOf(gc), width, height, true);
            delete gc;
            return true;
        }
    };
} // namespace

// Made at the frame's size: at the toolkit's default size its scroll bars are laid out smaller
// than they can be drawn, and the toolkit complains on standard error at every start.
CVoxtraCanvas::CVoxtraCanvas(wxWindow* parent)
    : wxScrolled<wxWindow>(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(),
                           wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE, "VoxtraCanvas")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The area and its line step (a hundredth of it) in logical units; the page is the window.
    const double pixelScale = GetImagePixelScale();
    const int area = static_cast<int>(std::lround(kScrollArea / pixelScale));
    const int line = std::max(1, static_cast<int>(std::lround(kScrollArea / 100.0 / pixelScale)));
    SetScrollRate(line, line);
    SetVirtualSize(area, area);
    // The arrow keys zoom.
    DisableKeyboardScrolling();
}

void CVoxtraCanvas::DrawOn(void* cairoContext, int width, int height, bool printing)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    if (!cr)
        return;
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    // ---- The one drawing place. -------------------------------------------------------------
    // Nothing is drawn before the hand-over import has run (it runs after the frame is shown).
    // A print context's device counts in points (1/72 inch), whatever its user units are.
    CVoxtraView* view = TheView();
    if (!view || !view->FirstPaintDone())
        return;
    double unitsPerPixel = GetImagePixelScale();
    if (printing) {
        double dx = 1.0, dy = 0.0;
        cairo_user_to_device_distance(cr, &dx, &dy);
        unitsPerPixel = 254.0 / 72.0 * std::hypot(dx, dy);
    }
    CCairoDC dc(cr, unitsPerPixel, width, height);
    view->OnDraw(dc);
    // ------------------------------------------------------------------------------------------
}

void CVoxtraCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContext(dc);
    if (cairo_t* cr = CairoOf(gc)) {
        // The scroll position moves the device origin; the drawing keeps its own coordinates.
        const wxPoint origin = CalcUnscrolledPosition(wxPoint(0, 0));
        const wxSize size = GetClientSize();
        cairo_save(cr);
        cairo_translate(cr, -origin.x, -origin.y);
        DrawOn(cr, origin.x + size.x, origin.y + size.y, false);
        cairo_restore(cr);
    }
    delete gc;
    // The first paint's import opens messages and dialogs: never inside a paint, and only once the
    // program's start-up is over (a message of the start-up may paint the window before it ends).
    CVoxtraView* view = TheView();
    if (view && !view->FirstPaintDone() && !m_importQueued) {
        m_importQueued = true;
        Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
            event.Skip();
            CVoxtraView* v = TheView();
            if (!v || v->FirstPaintDone() || !wxTheApp->IsMainLoopRunning())
                return;
            v->RunFirstPaintImport();
            SetFocus(); // the keys go to the view
            Refresh(false);
        });
    }
}

void CVoxtraCanvas::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    event.Skip();
}

wxIMPLEMENT_DYNAMIC_CLASS(CVoxtraWxView, wxView);

bool CVoxtraWxView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    // One frame for the run: the view draws into the main frame's canvas.
    auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), wxFrame);
    if (frame) {
        SetFrame(frame);
        m_canvas = wxDynamicCast(frame->FindWindow("VoxtraCanvas"), CVoxtraCanvas);
    }
    // The plain view lives for the run, like the state it keeps.
    if (!TheView() && TheDocument())
        SetTheView(new CVoxtraView(*TheDocument()));
    if (m_canvas && TheView()) {
        static CWxViewWindow* window = nullptr;
        if (!window) {
            window = new CWxViewWindow(m_canvas);
            TheView()->SetWindow(window);
            m_canvas->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
                TheView()->OnKeyDown(KeyCode(event));
                event.Skip();
            });
            m_canvas->Bind(wxEVT_KEY_UP, [](wxKeyEvent& event) {
                TheView()->OnKeyUp(KeyCode(event));
                event.Skip();
            });
            m_canvas->Bind(wxEVT_MOTION, [canvas = m_canvas](wxMouseEvent& event) {
                const wxPoint p = canvas->AreaPoint(event.GetPosition());
                TheView()->OnMouseMove(CPoint{p.x, p.y});
                event.Skip();
            });
            m_canvas->Bind(wxEVT_LEFT_DOWN, [canvas = m_canvas](wxMouseEvent& event) {
                canvas->SetFocus();
                const wxPoint p = canvas->AreaPoint(event.GetPosition());
                TheView()->OnLButtonDown(CPoint{p.x, p.y});
                event.Skip();
            });
        }
    }
    return true;
}

void CVoxtraWxView::OnDraw(wxDC*)
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

void CVoxtraWxView::OnUpdate(wxView*, wxObject*)
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

bool CVoxtraWxView::OnClose(bool)
{
    // The frame and its canvas belong to the run, not to this view.
    SetFrame(nullptr);
    return true;
}

wxPrintout* CVoxtraWxView::OnCreatePrintout()
{
    return new CVoxtraPrintout;
}

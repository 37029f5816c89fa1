#include "app/gui/VoxtraWxView.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/docview.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/print.h>

#include <cairo.h>

wxBEGIN_EVENT_TABLE(CVoxtraCanvas, wxWindow) EVT_PAINT(CVoxtraCanvas::OnPaint) EVT_SIZE(CVoxtraCanvas::OnSize)
    wxEND_EVENT_TABLE()

        namespace
{
    // The cairo context under a wx DC: wxGTK 3 draws through cairo, so the screen, the printer and
    // the preview all hand over the context they draw on.
    cairo_t* CairoOf(wxGraphicsContext * gc)
    {
        return gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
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

CVoxtraCanvas::CVoxtraCanvas(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "VoxtraCanvas")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CVoxtraCanvas::DrawOn(void* cairoContext, int width, int height, bool printing)
{
    auto* cr = static_cast<cairo_t*>(cairoContext);
    if (!cr)
        return;
    (void)printing;
    // ---- The one drawing place. -------------------------------------------------------------
    // CVoxtraView::OnDraw draws here, on a CCairoDC over `cr` sized width x height. Until the
    // view is built the picture is the background alone.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    // ------------------------------------------------------------------------------------------
}

void CVoxtraCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContext(dc);
    const wxSize size = GetClientSize();
    DrawOn(CairoOf(gc), size.x, size.y, false);
    delete gc;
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

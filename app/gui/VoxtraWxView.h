// The wx side of Voxtra's one view: a wxView with a canvas window. wx makes a view object per
// document; everything the program's view keeps for the whole run lives outside this object, so
// making a new one loses nothing.
#pragma once

#include <wx/docview.h>
#include <wx/scrolwin.h>

class wxPrintout;

// The drawing area of the main frame: a scroll area of 5000 by 5000 logical units over the
// view's drawing, which starts at the area's top-left corner. Every paint goes through one
// place, DrawOn.
class CVoxtraCanvas : public wxScrolled<wxWindow>
{
public:
    explicit CVoxtraCanvas(wxWindow* parent);

    // A point of the window in device pixels of the scroll area, as the view's drawing has them.
    wxPoint AreaPoint(const wxPoint& windowPoint) const { return CalcUnscrolledPosition(windowPoint); }

    // Draws the current picture on a cairo context of the given size in device pixels: the
    // screen's paint and the printouts call it alike.
    static void DrawOn(void* cairoContext, int width, int height, bool printing);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    bool m_importQueued = false;
    wxDECLARE_EVENT_TABLE();
};

class CVoxtraWxView : public wxView
{
public:
    CVoxtraWxView() = default;

    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint) override;
    bool OnClose(bool deleteWindow) override;
    wxPrintout* OnCreatePrintout() override;
    // The frame keeps its title itself ("<file> - Strovik3D").
    void OnChangeFilename() override {}

    CVoxtraCanvas* Canvas() const { return m_canvas; }

private:
    CVoxtraCanvas* m_canvas = nullptr;
    wxDECLARE_DYNAMIC_CLASS(CVoxtraWxView);
};

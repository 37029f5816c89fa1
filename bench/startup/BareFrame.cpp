// The start-up benchmark's reference: a bare frame of the same toolkit with a menu bar and a
// status bar, shown as soon as it is made.
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

class CBareFrameApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, wxSize(800, 600));
        auto* bar = new wxMenuBar;
        for (const char* title : {"&File", "&Edit", "&View", "&Help"}) {
            auto* menu = new wxMenu;
            menu->Append(wxID_ANY, "Item");
            bar->Append(menu, title);
        }
        frame->SetMenuBar(bar);
        frame->CreateStatusBar(5);
        SetTopWindow(frame);
        frame->Show(true);
        frame->Update();
        return true;
    }
};

wxIMPLEMENT_APP(CBareFrameApp);

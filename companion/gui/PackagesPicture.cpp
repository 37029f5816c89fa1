/*
 * Draws the suite overview into a bitmap of fixed size: a banner, then one column for each entry
 * of kPackages with its modules stacked as boxes. Column widths and row heights are worked out
 * from the number of entries, so the table can change without touching the layout. Text is
 * measured with the current font before it is placed, which makes the order of SetFont and
 * GetTextExtent matter throughout.
 */
#include "PackagesPicture.h"

#include <wx/dcmemory.h>
#include <wx/wx.h>

#include <algorithm>
#include <initializer_list>

namespace
{

// An empty role means the name stands alone; role must not be null, as DrawModule reads its first
// character.
struct Module {
    const char* name;
    const char* role;
};

struct Package {
    const char* title;
    wxColour colour;
    // The list does not own its modules: it refers to an array made for the braces in kPackages,
    // which lives as long as that table.
    std::initializer_list<Module> modules;
};

// The suite as its programs divide it; a module without a role of its own says so by its name alone.
const Package kPackages[] = {
    {"Field data and analysis",
     wxColour(40, 110, 70),
     {{"Orvandel", "refraction tomography"}, {"Tallisk", ""}, {"Brevka", ""}, {"Tesko", ""}}},
    {"Sections and models",
     wxColour(30, 80, 150),
     {{"Strovik", "2D sections and plots"}, {"Strovik3D", "3D grid models"}, {"Pellion", "wave simulation"}}},
    {"Services",
     wxColour(150, 90, 30),
     {{"Brannock", "settings and sign-in"}, {"Database", "surveys and models online"}}},
};

// A name's row within its package: the name in bold, its role below in the package's colour.
void DrawModule(wxDC& dc, const Module& m, const wxRect& box, const wxColour& colour, const wxFont& bold,
                const wxFont& small)
{
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRoundedRectangle(box, 4);
    dc.SetFont(small);
    // An empty role counts as zero height, so the name alone is centred. With a box 35 high, a
    // name of 16 and a role of 13, the block starts (35 - 29) / 2 = 3 below the top.
    const wxSize role = *m.role ? dc.GetTextExtent(m.role) : wxSize(0, 0);
    dc.SetFont(bold);
    const wxSize name = dc.GetTextExtent(m.name);
    // Name and role as one block in the middle of the box.
    const int nameTop = box.y + (box.height - name.y - role.y) / 2;
    dc.SetTextForeground(wxColour(20, 20, 20));
    dc.DrawText(m.name, box.x + (box.width - name.x) / 2, nameTop);
    if (*m.role) {
        dc.SetFont(small);
        dc.SetTextForeground(colour);
        dc.DrawText(m.role, box.x + (box.width - role.x) / 2, nameTop + name.y);
    }
}

} // namespace

wxBitmap PackagesPicture()
{
    const int W = kPackagesPictureWidth, H = kPackagesPictureHeight;
    wxBitmap bitmap(W, H, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(246, 248, 252)));
    dc.Clear();

    wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxFont title = base.Bold().Scaled(1.6f);
    wxFont bold = base.Bold();
    wxFont small = base.Scaled(0.8f);

    // The suite's banner across the top.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(24, 72, 128)));
    dc.DrawRectangle(0, 0, W, 40);
    dc.SetFont(title);
    dc.SetTextForeground(*wxWHITE);
    const wxString banner = "Quellion Packages and Modules";
    const wxSize bannerSize = dc.GetTextExtent(banner);
    dc.DrawText(banner, (W - bannerSize.x) / 2, (40 - bannerSize.y) / 2);

    // One column a package; its modules stacked below its title.
    const int margin = 10, top = 50;
    const int columns = static_cast<int>(std::size(kPackages));
    // Three columns have four margins: (816 - 40) / 3 = 258, with the columns starting at 10, 278
    // and 546.
    const int columnWidth = (W - margin * (columns + 1)) / columns;
    int x = margin;
    for (const Package& p : kPackages) {
        const wxRect column(x, top, columnWidth, H - top - margin);
        dc.SetPen(wxPen(p.colour, 2));
        dc.SetBrush(wxBrush(p.colour.ChangeLightness(185)));
        dc.DrawRoundedRectangle(column, 6);
        dc.SetFont(bold);
        dc.SetTextForeground(p.colour.ChangeLightness(60));
        const wxSize heading = dc.GetTextExtent(p.title);
        dc.DrawText(p.title, x + (columnWidth - heading.x) / 2, top + 5);
        const int listTop = top + 10 + heading.y;
        const int count = static_cast<int>(p.modules.size());
        const int gap = 4;
        // Each row brings one gap, the last one included, which leaves space at the bottom. With a
        // heading 16 high the list starts at 76 and the column's bottom is 232, so four modules
        // get (232 - 76 - 16) / 4 = 35 each. The inner max avoids dividing by zero for an empty
        // package.
        const int rowHeight = std::max(1, (column.GetBottom() - listTop - gap * count) / std::max(1, count));
        int y = listTop;
        for (const Module& m : p.modules) {
            DrawModule(dc, m, wxRect(x + 8, y, columnWidth - 16, rowHeight), p.colour, bold, small);
            y += rowHeight + gap;
        }
        x += columnWidth + margin;
    }
    // Releases the bitmap from the context before it is handed out.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

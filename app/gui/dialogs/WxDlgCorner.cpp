/*
 * Edits the latitude and longitude of four corners as a table with one row per corner. A local
 * array drives the layout, while the exchange names each field separately, so another corner needs
 * both a new array row and two more Double calls. The record is reached by reference throughout,
 * and Run returns the result to the caller.
 */
#include "app/dialogs/DlgCorner.h"
#include "app/gui/dialogs/WxRecordDialog.h"
#include "wxui/DialogViews.h"

namespace
{

int ShowCorner(wxWindow* parent, CDialogRecord& record)
{
    auto& r = dynamic_cast<CDlgCorner&>(record);
    CWxRecordDialog d(parent, r, 359, 116, DialogFont::ShellDlg8);
    d.AddStatic("Latitude", 110, 8, 80, 8);
    d.AddStatic("Longitude", 200, 8, 80, 8);
    const struct {
        const char* name;
        int latitude, longitude;
    } rows[] = {
        {"Bottom left corner", CDlgCorner::IDC_BOTTOM_LEFT_LATITUDE, CDlgCorner::IDC_BOTTOM_LEFT_LONGITUDE},
        {"Bottom right corner", CDlgCorner::IDC_BOTTOM_RIGHT_LATITUDE,
         CDlgCorner::IDC_BOTTOM_RIGHT_LONGITUDE},
        {"Top left corner", CDlgCorner::IDC_TOP_LEFT_LATITUDE, CDlgCorner::IDC_TOP_LEFT_LONGITUDE},
        {"Top right corner", CDlgCorner::IDC_TOP_RIGHT_LATITUDE, CDlgCorner::IDC_TOP_RIGHT_LONGITUDE},
    };
    // Rows start at y = 22 and step by 20, giving edits at 22, 42, 62 and 82. Each caption sits 2
    // units lower to line up with the text in its edit. The x positions 110 and 200 repeat those
    // of the two headings above.
    int y = 22;
    for (const auto& row : rows) {
        d.AddStatic(row.name, 12, y + 2, 90, 8);
        d.AddEdit(row.latitude, 110, y, 85, 12);
        d.AddEdit(row.longitude, 200, y, 85, 12);
        y += 20;
    }
    d.AddButton(IDOK, "OK", 300, 22, 50, 14, true);
    d.AddButton(IDCANCEL, "Cancel", 300, 42, 50, 14);
    d.exchange = [&r](CDataExchange& dx) {
        dx.Double(CDlgCorner::IDC_BOTTOM_LEFT_LATITUDE, r.edits.bottomLeftLatitude);
        dx.Double(CDlgCorner::IDC_BOTTOM_LEFT_LONGITUDE, r.edits.bottomLeftLongitude);
        dx.Double(CDlgCorner::IDC_BOTTOM_RIGHT_LATITUDE, r.edits.bottomRightLatitude);
        dx.Double(CDlgCorner::IDC_BOTTOM_RIGHT_LONGITUDE, r.edits.bottomRightLongitude);
        dx.Double(CDlgCorner::IDC_TOP_LEFT_LATITUDE, r.edits.topLeftLatitude);
        dx.Double(CDlgCorner::IDC_TOP_LEFT_LONGITUDE, r.edits.topLeftLongitude);
        dx.Double(CDlgCorner::IDC_TOP_RIGHT_LATITUDE, r.edits.topRightLatitude);
        dx.Double(CDlgCorner::IDC_TOP_RIGHT_LONGITUDE, r.edits.topRightLongitude);
    };
    return d.Run();
}

// The constant is not read afterwards; its initializer exists for the registration call, which
// runs during static initialization.
const bool registered = RegisterDialogView(CDlgCorner::IDD, ShowCorner);

} // namespace

/*
 * Converts one point between the two halves of edits, the direction choosing which half is the
 * source. The half that receives the result is read-only, so typing goes only into the source.
 */
#include "app/dialogs/DlgCoordinateChange.h"

#include "foundation/helpers/Settings.h"
#include "geo/coordinates/GeoTools.h"

void CDlgCoordinateChange::OnCommand(int id)
{
    if (id != IDC_CHANGE)
        return;
    CGeoTools tools(feet);
    if (edits.direction == 0) {
        int zone = edits.zone;
        tools.LatLonToUtm(edits.longitude, edits.latitude, edits.x, edits.y, zone);
        edits.zone = zone;
        // A longitude outside -180..180 gives no zone that later conversions could use.
        if (IsUtmZone(zone))
            SetAppRegistryInt("iUTMZone", zone);
    } else if (edits.direction == 1) {
        // The zone is an input here: whatever was typed, or what an earlier conversion in the
        // other direction left in edits.
        tools.UtmToLatLon(edits.x, edits.y, edits.zone, edits.longitude, edits.latitude);
    }
}

bool CDlgCoordinateChange::IsReadOnly(int controlId) const
{
    const bool latLon = controlId == IDC_LATITUDE || controlId == IDC_LONGITUDE;
    const bool utm = controlId == IDC_X || controlId == IDC_Y || controlId == IDC_ZONE;
    if (edits.direction == 0)
        return utm;
    if (edits.direction == 1)
        return latLon;
    return false;
}

bool CDlgCoordinateChange::Check(std::string& /*problem*/) const
{
    // Respelling this key would cut the program off from directions already saved.
    WriteProfileInt("General", "CoorinateChangeMethod", edits.direction);
    return true;
}

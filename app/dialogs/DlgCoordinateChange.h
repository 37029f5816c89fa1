// "Coordinate change" (template 145): converts one point between latitude/longitude (degrees) and
// UTM (metres, or feet with the feet flag) while the dialog is open. "Change" carries the cancel
// id, so Esc and the close box convert too; only OK closes, storing the direction as the profile
// integer "CoorinateChangeMethod" (the setting's own spelling). Each latitude/longitude
// conversion stores its zone as the shared "iUTMZone".
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>
#include <string>

struct CDlgCoordinateChangeFields {
    int32_t direction = 0; // radio index from IDC_TO_UTM
    double latitude = 0.0;
    double longitude = 0.0;
    double x = 0.0; // easting
    double y = 0.0; // northing
    int32_t zone = 0;
};

class CDlgCoordinateChange : public CFieldRecord<CDlgCoordinateChangeFields>
{
public:
    enum : int {
        IDD = 145,
        IDC_CHANGE = 2, // the cancel id
        IDC_TO_UTM = 1014,
        IDC_TO_LATITUDE_LONGITUDE = 1015,
        IDC_LATITUDE = 1016,
        IDC_LONGITUDE = 1017,
        IDC_X = 1018,
        IDC_Y = 1019,
        IDC_ZONE = 1020,
    };

    CDlgCoordinateChange() : CFieldRecord(IDD, "Coordinate change") {}

    // IDC_CHANGE converts the edits in the chosen direction; the direction radios only change
    // which side is editable.
    void OnCommand(int id) override;
    // Direction 0 makes X, Y and zone read-only, direction 1 latitude and longitude.
    bool IsReadOnly(int controlId) const override;

    int32_t feet = 0;

protected:
    // Stores the direction; never refuses.
    bool Check(std::string& problem) const override;
};

// "Latitude at longitude at corners" (template 156, the caption's own wording): latitude and
// longitude in degrees of the four corners of a data set's georeference.
#pragma once

#include "app/dialogs/FieldRecord.h"

struct CDlgCornerFields {
    double bottomLeftLatitude = 0.0;
    double bottomLeftLongitude = 0.0;
    double bottomRightLatitude = 0.0;
    double bottomRightLongitude = 0.0;
    double topLeftLatitude = 0.0;
    double topLeftLongitude = 0.0;
    double topRightLatitude = 0.0;
    double topRightLongitude = 0.0;
};

class CDlgCorner : public CFieldRecord<CDlgCornerFields>
{
public:
    enum : int {
        IDD = 156,
        IDC_BOTTOM_LEFT_LATITUDE = 1031,
        IDC_BOTTOM_LEFT_LONGITUDE = 1032,
        IDC_BOTTOM_RIGHT_LATITUDE = 1033,
        IDC_BOTTOM_RIGHT_LONGITUDE = 1034,
        IDC_TOP_LEFT_LATITUDE = 1035,
        IDC_TOP_LEFT_LONGITUDE = 1036,
        IDC_TOP_RIGHT_LATITUDE = 1037,
        IDC_TOP_RIGHT_LONGITUDE = 1038,
    };

    CDlgCorner() : CFieldRecord(IDD, "Latitude at longitude at corners") {}
};

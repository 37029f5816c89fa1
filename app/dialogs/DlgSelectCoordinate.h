// "Coordinate selection" (template 157): the coordinate system of a UCD export, 0 UTM or
// 1 Japanese XY.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>

struct CDlgSelectCoordinateFields {
    int32_t system = 0; // radio index from IDC_UTM
};

class CDlgSelectCoordinate : public CFieldRecord<CDlgSelectCoordinateFields>
{
public:
    enum : int { IDD = 157, IDC_UTM = 1032, IDC_JAPANESE_XY = 1033 };

    CDlgSelectCoordinate() : CFieldRecord(IDD, "Coordinate selection") {}
};

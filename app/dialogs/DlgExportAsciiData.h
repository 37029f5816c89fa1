// "Export ASCII data" (template 155): the area and grid sizes of a slice written as text for a
// contouring program. Area mode 0 exports every cell at the current grid sizes and hides the
// area rows; mode 1 shows them for a manual area. The latitude/longitude choice shows only when
// the opener found a georeference and a plan display.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>
#include <string>

struct CDlgExportAsciiDataFields {
    std::string label1;
    std::string label2;
    float start1 = 0.0f;
    float start2 = 0.0f;
    float end1 = 0.0f;
    float end2 = 0.0f;
    float gridSize1 = 0.0f;
    float gridSize2 = 0.0f;
    std::string unit1;
    std::string unit2;
    int32_t areaMode = 0; // radio index from IDC_ALL_DATA
    int32_t withLatitudeLongitude = 0;
};

class CDlgExportAsciiData : public CFieldRecord<CDlgExportAsciiDataFields>
{
public:
    enum : int {
        IDD = 155,
        IDC_UNIT1 = 1010,
        IDC_UNIT2 = 1011,
        IDC_ALL_DATA = 1022, // radio "Export all data with current grid sizes"
        IDC_MANUAL = 1023,   // radio "Set up area and grid sizes manually"
        IDC_LABEL1 = 1024,
        IDC_START1 = 1025,
        IDC_LABEL2 = 1026,
        IDC_END1 = 1027,
        IDC_GRID_SIZE1 = 1028,
        IDC_START_HEADING = 1029,
        IDC_END_HEADING = 1030,
        IDC_GRID_SIZE_HEADING = 1031,
        IDC_START2 = 1032,
        IDC_END2 = 1033,
        IDC_GRID_SIZE2 = 1034,
        IDC_LATITUDE_LONGITUDE = 1049,
    };
    static const int kAreaControls[13];

    CDlgExportAsciiData() : CFieldRecord(IDD, "Export ASCII data") {}

    void OnInitDialog() override;
    // The area-mode radios: the area rows follow the chosen mode.
    void OnCommand(int id) override;
    bool IsVisible(int controlId) const override;
    bool IsReadOnly(int controlId) const override;

    int32_t latitudeLongitudeAvailable = 0;

protected:
    // Manual grid sizes divide the area.
    bool Check(std::string& problem) const override;

private:
    void UpdateAreaControls();
    bool m_areaShown = true; // a mode other than 0 or 1 leaves the rows as they were
};

// "Layer boundary/bedrock  depth" (template 154, two blanks in the caption): the threshold of the
// bedrock-depth pick (a value, plus a coefficient times the depth, capped at a maximum), the
// minimum depth to pick, the soil name of the bedrock at the borings, and optional points whose
// values give the threshold instead. "Import optional data (x, y, data)" fills the document's
// optional-data list at once, so an import stays even when the dialog is cancelled.
#pragma once

#include "app/dialogs/FieldRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class COptionalPointList;

struct CDlgEquiVelocityDepthFields {
    std::string valuePrompt;
    std::string depthPrompt;
    float value = 0.0f;
    float coefficient = 0.0f;
    float minimumDepth = 0.0f;
    std::string unitValue;
    std::string unitDepth;
    std::string unitCoefficient;
    std::string unitMaximum;
    int32_t showElevation = 0;
    int32_t soilNameIndex = 0;
    float maximum = 0.0f;
    int32_t useOptionalData = 0;
    std::string importStatus;
    float nValue = 0.0f; // neither preset nor read back by the opener
};

class CDlgEquiVelocityDepth : public CFieldRecord<CDlgEquiVelocityDepthFields>
{
public:
    enum : int {
        IDD = 154,
        IDC_UNIT_VALUE = 1010,
        IDC_UNIT_DEPTH = 1011,
        IDC_UNIT_COEFFICIENT = 1012,
        IDC_UNIT_MAXIMUM = 1014,
        IDC_VALUE = 1017,
        IDC_MINIMUM_DEPTH = 1018,
        IDC_VALUE_PROMPT = 1019,
        IDC_DEPTH_PROMPT = 1020,
        IDC_SHOW_ELEVATION = 1021,
        IDC_COEFFICIENT = 1022,
        IDC_MAXIMUM = 1023,
        IDC_N_VALUE = 1024,
        IDC_SOIL_NAME = 1030,
        IDC_USE_OPTIONAL_DATA = 1038,
        IDC_IMPORT_OPTIONAL_DATA = 1039,
        IDC_IMPORT_STATUS = 1040,
        IDC_N_VALUE_LABEL = 1046,
        IDC_SPT_GROUP = 1047,
        IDC_SOIL_NAME_GROUP = 1048,
    };

    CDlgEquiVelocityDepth() : CFieldRecord(IDD, "Layer boundary/bedrock  depth") {}

    // IDC_IMPORT_OPTIONAL_DATA asks for a point file and reads it into the optional-data list.
    void OnCommand(int id) override;
    bool IsVisible(int controlId) const override;
    bool IsReadOnly(int controlId) const override;
    // The soil names, in the given order, when the soil-name flag is 1.
    std::vector<std::string> ComboEntries(int controlId) const override;

    int32_t nValueAvailable = 0;
    int32_t soilNamesAvailable = 0;
    const std::vector<std::string>* soilNames = nullptr; // the grid model's, not owned
    COptionalPointList* optionalData = nullptr;          // the document's, not owned

protected:
    // Using the optional data needs at least one point, or the pick has no threshold.
    bool Check(std::string& problem) const override;

private:
    void OnImportOptionalData();
};

// "Acquisition and analysis" (dialog resource 165): the survey method, the acquisition and processing
// texts and the model's property name and unit. The method choice i is row i + 4 of the survey
// method table; its first two choices (the 2D refraction methods) are hidden. For the two 3D
// methods the text beside "Other" shows the row's name (Japanese for language 1, else its code)
// and cannot be edited; for "Other" it is free.
// The controls hold `edits` while the dialog is open, so Cancel leaves the members as preset.
#pragma once

#include "platform/UserInteraction.h"

#include <cstdint>
#include <string>

class CSurveyInformation;

class CDlgAcquisitionAndAnalysis : public CDialogRecord
{
public:
    enum : int {
        IDD = 165,
        IDC_UNIT = 1009,
        IDC_P_REFRACTION = 1014,
        IDC_S_REFRACTION = 1015,
        IDC_RESISTIVITY_3D = 1119,
        IDC_OPERATOR = 1237,
        IDC_DATE = 1238,
        IDC_ACQUISITION_METHOD = 1239,
        IDC_EQUIPMENT = 1240,
        IDC_ANALYST = 1241,
        IDC_PROCESSING_METHOD = 1242,
        IDC_PROCESSING_SOFTWARE = 1243,
        IDC_OTHER_TEXT = 1244,
        IDC_SURFACE_WAVE_3D = 1245,
        IDC_OTHER = 1246,
        IDC_PROPERTY_NAME = 1247,
    };
    // The method choices' radio buttons, choice 0 first.
    static constexpr int kMethodControls[5] = {IDC_P_REFRACTION, IDC_S_REFRACTION, IDC_RESISTIVITY_3D,
                                               IDC_SURFACE_WAVE_3D, IDC_OTHER};
    static constexpr int kRowOffset = 4;

    struct Fields {
        int32_t method = 1;
        std::string otherText;
        std::string operatorName;
        std::string date;
        std::string acquisitionMethod;
        std::string equipment;
        std::string analyst;
        std::string processingMethod;
        std::string processingSoftware;
        std::string propertyName;
        std::string unit;
    };

    CDlgAcquisitionAndAnalysis();

    // Shows the preset fields and sets the other-method edit's state, keeping its preset text.
    void OnInitDialog() override;
    bool Validate(std::string& problem) override;
    // A click on one of the method radios.
    void OnCommand(int id) override;

    // For the 3D choices the other-method text becomes that row's name; the edit is disabled
    // for them and enabled otherwise.
    void UpdateOtherText();

    bool IsVisible(int controlId) const;
    bool IsEnabled(int controlId) const;

    // From the model's survey record: stored row 6 shows choice 2, any other row choice 3; the
    // other-method text is the Japanese name of the stored row.
    void Preset(const CSurveyInformation& survey, const std::string& propertyName,
                const std::string& propertyUnit, int languageCode);
    // Row = choice + 4; for rows 6 and 7 the method text is the row's Japanese name (language 1)
    // or its code. The other-method text is not stored.
    void StoreInto(CSurveyInformation& survey, std::string& propertyName, std::string& propertyUnit) const;

    int32_t language = 0;
    Fields fields;
    Fields edits;

private:
    bool m_otherTextEnabled = true;
};

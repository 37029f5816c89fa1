/*
 * Keeps a working copy apart from the result: OnInitDialog copies fields to edits, OnCommand
 * changes edits, and Validate copies them back. Preset has to run before the dialog opens, since
 * it fills fields and sets the language that later picks the method names. StoreInto reads fields,
 * so it belongs after an accepted Validate.
 */
#include "app/dialogs/DlgAcquisitionAndAnalysis.h"

#include "survey/metadata/SurveyInformation.h"

namespace
{
// Turns a dialog choice into its method row, so choice 2 gives row 6. The result is null when the
// row falls outside the table; the callers here pass only 2 or 3 and use the pointer directly, so
// the table must keep rows 6 and 7.
const CSurveyInformation::MethodRow* RowOfChoice(int choice)
{
    const int row = choice + CDlgAcquisitionAndAnalysis::kRowOffset;
    if (row < 0 || row >= CSurveyInformation::kMethodCount)
        return nullptr;
    return &CSurveyInformation::MethodTable()[size_t(row)];
}
} // namespace

CDlgAcquisitionAndAnalysis::CDlgAcquisitionAndAnalysis() : CDialogRecord(IDD, "Acquisition and analysis") {}

void CDlgAcquisitionAndAnalysis::OnInitDialog()
{
    edits = fields;
    // UpdateOtherText replaces the text for choices 2 and 3, so the preset is set aside and put
    // back afterwards. The call is still needed because it sets m_otherTextEnabled.
    const std::string preset = edits.otherText;
    UpdateOtherText();
    // On opening the edit shows the preset text, whatever the method.
    edits.otherText = preset;
}

bool CDlgAcquisitionAndAnalysis::Validate(std::string&)
{
    fields = edits;
    return true;
}

void CDlgAcquisitionAndAnalysis::OnCommand(int id)
{
    // The position of the id in kMethodControls is the choice, so IDC_SURFACE_WAVE_3D gives 3. The
    // array's order must therefore match the method rows; other ids change nothing.
    for (int choice = 0; choice < 5; ++choice)
        if (kMethodControls[choice] == id) {
            edits.method = choice;
            UpdateOtherText();
            return;
        }
}

void CDlgAcquisitionAndAnalysis::UpdateOtherText()
{
    if (edits.method == 2 || edits.method == 3) {
        const CSurveyInformation::MethodRow* row = RowOfChoice(edits.method);
        edits.otherText = language == 1 ? row->japaneseName : row->lowerCode;
        m_otherTextEnabled = false;
    } else {
        // The text is left alone, so after a switch from a 3D method that row's name remains, now
        // open to editing.
        m_otherTextEnabled = true;
    }
}

bool CDlgAcquisitionAndAnalysis::IsVisible(int controlId) const
{
    return controlId != IDC_P_REFRACTION && controlId != IDC_S_REFRACTION;
}

bool CDlgAcquisitionAndAnalysis::IsEnabled(int controlId) const
{
    return controlId != IDC_OTHER_TEXT || m_otherTextEnabled;
}

void CDlgAcquisitionAndAnalysis::Preset(const CSurveyInformation& survey, const std::string& propertyName,
                                        const std::string& propertyUnit, int languageCode)
{
    language = languageCode;
    fields.method = survey.m_methodIndex == 6 ? 2 : 3;
    // A stored row outside the table gives an empty text instead of an out-of-range read.
    const int row = survey.m_methodIndex;
    fields.otherText = row >= 0 && row < CSurveyInformation::kMethodCount
                           ? CSurveyInformation::MethodTable()[size_t(row)].japaneseName
                           : "";
    fields.operatorName = survey.m_acquisition.m_operator;
    fields.date = survey.m_acquisition.m_acquisitionDate;
    fields.acquisitionMethod = survey.m_acquisition.m_method;
    fields.equipment = survey.m_acquisition.m_instrument;
    fields.analyst = survey.m_analysis.m_analyst;
    fields.processingMethod = survey.m_analysis.m_method;
    fields.processingSoftware = survey.m_analysis.m_software;
    fields.propertyName = propertyName;
    fields.unit = propertyUnit;
}

void CDlgAcquisitionAndAnalysis::StoreInto(CSurveyInformation& survey, std::string& propertyName,
                                           std::string& propertyUnit) const
{
    survey.m_methodIndex = fields.method + kRowOffset;
    // Choice 4 becomes row 8, for which m_methodText keeps what the survey already held.
    if (survey.m_methodIndex == 6 || survey.m_methodIndex == 7) {
        const CSurveyInformation::MethodRow* row = RowOfChoice(fields.method);
        survey.m_methodText = language == 1 ? row->japaneseName : row->lowerCode;
    }
    survey.m_acquisition.m_operator = fields.operatorName;
    survey.m_acquisition.m_acquisitionDate = fields.date;
    survey.m_acquisition.m_method = fields.acquisitionMethod;
    survey.m_acquisition.m_instrument = fields.equipment;
    survey.m_analysis.m_analyst = fields.analyst;
    survey.m_analysis.m_method = fields.processingMethod;
    survey.m_analysis.m_software = fields.processingSoftware;
    propertyName = fields.propertyName;
    propertyUnit = fields.unit;
}

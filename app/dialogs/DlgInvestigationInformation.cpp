/*
 * Carries six texts between an investigation record and the dialog: Preset fills `texts`, opening
 * copies them to `edits`, an accepted OK copies them back and StoreInto writes them out. Position
 * alone links a text to its control, label and record member, so a change of order must be made in
 * all of these places.
 */
#include "app/dialogs/DlgInvestigationInformation.h"

#include "survey/metadata/InvestigationInformation.h"

const std::array<int, CDlgInvestigationInformation::kTexts> CDlgInvestigationInformation::kControls = {
    IDC_PROJECT, IDC_INVESTIGATION, IDC_CLIENT, IDC_CONTRACTOR, IDC_PURPOSE, IDC_SITE};
const std::array<const char*, CDlgInvestigationInformation::kTexts> CDlgInvestigationInformation::kLabels = {
    "Project name", "Investigation name",    "Client",
    "Contractor",   "Investigation purpose", "Site (line) name"};

CDlgInvestigationInformation::CDlgInvestigationInformation() : CDialogRecord(IDD, "Investigation information")
{
}

void CDlgInvestigationInformation::OnInitDialog()
{
    edits = texts;
}

bool CDlgInvestigationInformation::Validate(std::string&)
{
    texts = edits;
    return true;
}

void CDlgInvestigationInformation::Preset(const CInvestigationInformation& info)
{
    // Index 4, the investigation purpose, lives in the record's m_application.
    texts = {info.m_project,    info.m_investigationName, info.m_client,
             info.m_contractor, info.m_application,       info.m_site};
}

void CDlgInvestigationInformation::StoreInto(CInvestigationInformation& info) const
{
    info.m_project = texts[0];
    info.m_investigationName = texts[1];
    info.m_client = texts[2];
    info.m_contractor = texts[3];
    info.m_application = texts[4];
    info.m_site = texts[5];
}

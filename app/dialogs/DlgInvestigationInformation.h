// "Investigation information" (template 166): the six texts of a model's investigation record.
// The opener presets them from the record and stores them back after IDOK; the edits hold
// `edits` while the dialog is open, so Cancel leaves the members as preset. Any text is accepted.
#pragma once

#include "platform/UserInteraction.h"

#include <array>
#include <string>

class CInvestigationInformation;

class CDlgInvestigationInformation : public CDialogRecord
{
public:
    enum : int {
        IDD = 166,
        IDC_PROJECT = 1236,
        IDC_INVESTIGATION = 1237,
        IDC_CLIENT = 1238,
        IDC_CONTRACTOR = 1239,
        IDC_PURPOSE = 1240,
        IDC_SITE = 1241,
    };
    static constexpr int kTexts = 6;
    // Control ids and their statics, in the dialog's order.
    static const std::array<int, kTexts> kControls;
    static const std::array<const char*, kTexts> kLabels;

    CDlgInvestigationInformation();

    void OnInitDialog() override;
    bool Validate(std::string& problem) override;

    void Preset(const CInvestigationInformation& info);
    void StoreInto(CInvestigationInformation& info) const;

    // Project name, investigation name, client, contractor, investigation purpose, site (line)
    // name.
    std::array<std::string, kTexts> texts;
    std::array<std::string, kTexts> edits;
};

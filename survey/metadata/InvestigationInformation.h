// Who ordered and who carried out an investigation, and what for. New records take the values the
// user last saved (profile section "General"), else fixed English placeholders.
#pragma once

#include <array>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CInvestigationInformation
{
public:
    CInvestigationInformation();
    virtual ~CInvestigationInformation() = default;
    CInvestigationInformation(const CInvestigationInformation&) = default;
    CInvestigationInformation& operator=(const CInvestigationInformation&) = default;

    // .md3 form: six counted strings. False (record unchanged) on damaged or short data.
    virtual bool ReadFile(CBinaryReader& file);
    // Archive form: six archive strings. Throws CArchiveException, record unchanged.
    virtual void Load(CArchive& ar);
    virtual void WriteFile(CBinaryWriter& file) const;
    virtual void Store(CArchive& ar) const;

    // Remembers the six texts as the defaults of new records.
    void SaveDefaults() const;

    std::string m_project = "Project";
    std::string m_investigationName = "InvestigationName";
    std::string m_client = "Client";
    std::string m_contractor = "Contractor";
    std::string m_application = "Purpose";
    std::string m_site = "Site";

private:
    std::array<std::string*, 6> Texts();
    std::array<const std::string*, 6> Texts() const;
};

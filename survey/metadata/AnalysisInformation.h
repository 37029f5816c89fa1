// How the survey data were analysed: analyst, method, software, and a further text that only the
// stored forms carry. Defaults are Japanese for language 1, English otherwise; the user's saved
// values (profile section "General") win over them.
#pragma once

#include <array>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CAnalysisInformation
{
public:
    explicit CAnalysisInformation(int language = 0);
    virtual ~CAnalysisInformation() = default;
    CAnalysisInformation(const CAnalysisInformation&) = default;
    CAnalysisInformation& operator=(const CAnalysisInformation&) = default;

    // Four strings in every version. Load throws CArchiveException and ReadFile returns false on
    // damaged data; either way the record is left unchanged.
    virtual void Load(CArchive& ar);
    virtual bool ReadFile(CBinaryReader& file);
    virtual void Store(CArchive& ar) const;
    virtual void WriteFile(CBinaryWriter& file) const;

    // Analyst, method and software as the defaults of new records.
    void SaveDefaults() const;

    std::string m_analyst;
    std::string m_method;
    std::string m_software = "Quellion";
    std::string m_furtherText;

private:
    std::array<std::string*, 4> Texts();
    std::array<const std::string*, 4> Texts() const;
};

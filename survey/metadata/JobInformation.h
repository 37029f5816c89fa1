// The job a result is filed under: year, number, office and name. New records take the values the
// user last saved (profile section "General"), else year 2019, number 1 and empty texts.
#pragma once

#include <cstdint>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CJobInformation
{
public:
    CJobInformation();
    virtual ~CJobInformation() = default;
    CJobInformation(const CJobInformation&) = default;
    CJobInformation& operator=(const CJobInformation&) = default;

    // Archive form: year and number (int32), office and name. Throws CArchiveException on damaged
    // data, record unchanged.
    virtual void Load(CArchive& ar);
    virtual void Store(CArchive& ar) const;
    // .md3 form, same order, the texts as counted strings. False on damaged data, record
    // unchanged.
    bool ReadFile(CBinaryReader& file);
    void WriteFile(CBinaryWriter& file) const;

    void SaveDefaults() const;

    int32_t m_year = 2019;
    int32_t m_number = 1;
    std::string m_office;
    std::string m_name;
};

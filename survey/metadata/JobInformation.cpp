/*
 * Keeps a job's two numbers and two texts in the profile and in two stored forms. Both forms use
 * the order year, number, office, name, written out by hand in each reader and writer, so a change
 * to one must be repeated in its partner. Readers use locals and assign the members last.
 */
#include "survey/metadata/JobInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"

namespace
{

const char* const kSection = "General";

} // namespace

CJobInformation::CJobInformation()
{
    // Each member is its own fallback, so a value absent from the profile keeps the initial one,
    // such as 1 for the number.
    m_year = GetProfileInt(kSection, "Job_iYear", m_year);
    m_number = GetProfileInt(kSection, "Job_iNumber", m_number);
    m_office = GetProfileString(kSection, "Job_sOffice", m_office);
    m_name = GetProfileString(kSection, "Job_sName", m_name);
}

void CJobInformation::Load(CArchive& ar)
{
    int32_t year = 0;
    int32_t number = 0;
    std::string office;
    std::string name;
    // An exception anywhere in this chain leaves before the first assignment below.
    ar >> year >> number >> office >> name;
    m_year = year;
    m_number = number;
    m_office = std::move(office);
    m_name = std::move(name);
}

void CJobInformation::Store(CArchive& ar) const
{
    ar << m_year << m_number << m_office << m_name;
}

bool CJobInformation::ReadFile(CBinaryReader& file)
{
    int32_t year = 0;
    int32_t number = 0;
    std::string office;
    std::string name;
    // The checks stop at the first failure, and their order is the stored order, so they cannot be
    // rearranged freely.
    if (!file.ReadInt32(year) || !file.ReadInt32(number) || !ReadStringFromFile(&file, office) ||
        !ReadStringFromFile(&file, name))
        return false;
    m_year = year;
    m_number = number;
    m_office = std::move(office);
    m_name = std::move(name);
    return true;
}

void CJobInformation::WriteFile(CBinaryWriter& file) const
{
    file.WriteInt32(m_year);
    file.WriteInt32(m_number);
    WriteFileString(file, m_office);
    WriteFileString(file, m_name);
}

void CJobInformation::SaveDefaults() const
{
    WriteProfileInt(kSection, "Job_iYear", m_year);
    WriteProfileInt(kSection, "Job_iNumber", m_number);
    WriteProfileString(kSection, "Job_sOffice", m_office);
    WriteProfileString(kSection, "Job_sName", m_name);
}

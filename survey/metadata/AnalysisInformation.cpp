/*
 * Fills an analysis record from language defaults and the profile, and carries its four texts
 * through an archive form and a counted-string form. Both forms share one list, Texts(), so
 * reordering it changes the layout of both at once. No version is passed in, because the set of
 * texts is the same in every record.
 */
#include "survey/metadata/AnalysisInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"

namespace
{

const char* const kSection = "General";

} // namespace

CAnalysisInformation::CAnalysisInformation(int language)
{
    if (language == 1) {
        m_analyst = "解析者名";
        m_method = "非線形最小二乗法";
    } else {
        m_analyst = "Analyst";
        m_method = "Non-linear least square method";
    }
    m_analyst = GetProfileString(kSection, "Analysis_sAnalyst", m_analyst);
    m_method = GetProfileString(kSection, "Analysis_sMethod", m_method);
    // The software name has no language variant, so its fallback is the member's initial value.
    m_software = GetProfileString(kSection, "Analysis_sSoftware", m_software);
}

std::array<std::string*, 4> CAnalysisInformation::Texts()
{
    return {&m_analyst, &m_method, &m_software, &m_furtherText};
}

std::array<const std::string*, 4> CAnalysisInformation::Texts() const
{
    return {&m_analyst, &m_method, &m_software, &m_furtherText};
}

void CAnalysisInformation::Load(CArchive& ar)
{
    std::array<std::string, 4> read;
    for (std::string& text : read)
        ar >> text;
    // The members are looked up only now, after all four strings have arrived; an exception from
    // the archive leaves before this point.
    auto texts = Texts();
    for (size_t i = 0; i < read.size(); ++i)
        *texts[i] = std::move(read[i]);
}

bool CAnalysisInformation::ReadFile(CBinaryReader& file)
{
    std::array<std::string, 4> read;
    // The first string that fails ends the read while the strings so far are still local.
    for (std::string& text : read)
        if (!ReadStringFromFile(&file, text))
            return false;
    auto texts = Texts();
    for (size_t i = 0; i < read.size(); ++i)
        *texts[i] = std::move(read[i]);
    return true;
}

void CAnalysisInformation::Store(CArchive& ar) const
{
    for (const std::string* text : Texts())
        ar << *text;
}

void CAnalysisInformation::WriteFile(CBinaryWriter& file) const
{
    for (const std::string* text : Texts())
        WriteFileString(file, *text);
}

void CAnalysisInformation::SaveDefaults() const
{
    WriteProfileString(kSection, "Analysis_sAnalyst", m_analyst);
    WriteProfileString(kSection, "Analysis_sMethod", m_method);
    WriteProfileString(kSection, "Analysis_sSoftware", m_software);
}

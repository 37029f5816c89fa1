/*
 * Handles the six investigation texts as one ordered list, used for the profile, the archive form
 * and the counted-string form alike. Texts() supplies the order, and each function walks it
 * instead of naming the fields. Readers fill a local array and then move it into the members, so a
 * failed read changes nothing.
 */
#include "survey/metadata/InvestigationInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"

namespace
{

const char* const kSection = "General";
// Paired by index with Texts(): entry 2, for example, names the client and belongs to m_client.
// Reordering one list without the other would save values under the wrong names.
const std::array<const char*, 6> kProfileNames = {
    "Investigation_sProject",    "Investigation_sInvestigationName", "Investigation_sClient",
    "Investigation_sContractor", "Investigation_sApplication",       "Investigation_sSite",
};

} // namespace

CInvestigationInformation::CInvestigationInformation()
{
    auto texts = Texts();
    // The member initialisers have already run, so each text passes its own placeholder as the
    // fallback.
    for (size_t i = 0; i < texts.size(); ++i)
        *texts[i] = GetProfileString(kSection, kProfileNames[i], *texts[i]);
}

std::array<std::string*, 6> CInvestigationInformation::Texts()
{
    return {&m_project, &m_investigationName, &m_client, &m_contractor, &m_application, &m_site};
}

std::array<const std::string*, 6> CInvestigationInformation::Texts() const
{
    return {&m_project, &m_investigationName, &m_client, &m_contractor, &m_application, &m_site};
}

bool CInvestigationInformation::ReadFile(CBinaryReader& file)
{
    std::array<std::string, 6> read;
    for (std::string& text : read)
        if (!ReadStringFromFile(&file, text))
            return false;
    // Safe to overwrite the members from here on, since no read is left that could fail.
    auto texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i)
        *texts[i] = std::move(read[i]);
    return true;
}

void CInvestigationInformation::Load(CArchive& ar)
{
    std::array<std::string, 6> read;
    for (std::string& text : read)
        ar >> text;
    auto texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i)
        *texts[i] = std::move(read[i]);
}

void CInvestigationInformation::WriteFile(CBinaryWriter& file) const
{
    for (const std::string* text : Texts())
        WriteFileString(file, *text);
}

void CInvestigationInformation::Store(CArchive& ar) const
{
    for (const std::string* text : Texts())
        ar << *text;
}

void CInvestigationInformation::SaveDefaults() const
{
    auto texts = Texts();
    for (size_t i = 0; i < texts.size(); ++i)
        WriteProfileString(kSection, kProfileNames[i], *texts[i]);
}

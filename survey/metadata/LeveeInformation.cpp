/*
 * Fills a levee record from the profile and moves it through two stored forms, each made of four
 * texts followed by four floats. The order is spelled out separately in both readers and both
 * writers, so a change to the layout has to be made in all four. Readers collect the values in
 * arrays and copy them to the members once everything has been read.
 */
#include "survey/metadata/LeveeInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"

#include <array>

namespace
{

const char* const kSection = "General";

} // namespace

CLeveeInformation::CLeveeInformation()
{
    m_riverName = GetProfileString(kSection, "sRiverName", m_riverName);
    // "sSidee" and "fDistancePostStarte" are the stored value names, misspelt on purpose.
    m_riverSide = GetProfileString(kSection, "sSidee", m_riverSide);
    m_leveeLocation = GetProfileString(kSection, "sLeveeLocation", m_leveeLocation);
    m_prefecture = GetProfileString(kSection, "sPrefecture", m_prefecture);
    // Unlike the text reads, these calls take no section and are handed the member itself, which
    // already holds its default.
    GetProfileFloat("fDistancePostStarte", m_distancePostStart);
    GetProfileFloat("fDistancePostStartOdd", m_distancePostStartOdd);
    GetProfileFloat("fDistancePostEnd", m_distancePostEnd);
    GetProfileFloat("fDistancePostEndOdd", m_distancePostEndOdd);
}

bool CLeveeInformation::ReadFile(CBinaryReader& file)
{
    std::array<std::string, 4> texts;
    std::array<float, 4> posts{};
    for (std::string& text : texts)
        if (!ReadStringFromFile(&file, text))
            return false;
    // Reads the four floats in one call, matching the four single WriteFloat calls in WriteFile.
    if (!file.ReadArray(posts.data(), posts.size()))
        return false;
    // The array index is the stored position: text 1 is the river side, and post 2 is the end
    // distance post.
    m_riverName = std::move(texts[0]);
    m_riverSide = std::move(texts[1]);
    m_leveeLocation = std::move(texts[2]);
    m_prefecture = std::move(texts[3]);
    m_distancePostStart = posts[0];
    m_distancePostStartOdd = posts[1];
    m_distancePostEnd = posts[2];
    m_distancePostEndOdd = posts[3];
    return true;
}

void CLeveeInformation::Load(CArchive& ar)
{
    std::array<std::string, 4> texts;
    std::array<float, 4> posts{};
    for (std::string& text : texts)
        ar >> text;
    for (float& post : posts)
        ar >> post;
    m_riverName = std::move(texts[0]);
    m_riverSide = std::move(texts[1]);
    m_leveeLocation = std::move(texts[2]);
    m_prefecture = std::move(texts[3]);
    m_distancePostStart = posts[0];
    m_distancePostStartOdd = posts[1];
    m_distancePostEnd = posts[2];
    m_distancePostEndOdd = posts[3];
}

void CLeveeInformation::WriteFile(CBinaryWriter& file) const
{
    // The list holds pointers so that the strings are not copied; its order must match the indexes
    // used in the readers.
    for (const std::string* text : {&m_riverName, &m_riverSide, &m_leveeLocation, &m_prefecture})
        WriteFileString(file, *text);
    for (float post : {m_distancePostStart, m_distancePostStartOdd, m_distancePostEnd, m_distancePostEndOdd})
        file.WriteFloat(post);
}

void CLeveeInformation::Store(CArchive& ar) const
{
    for (const std::string* text : {&m_riverName, &m_riverSide, &m_leveeLocation, &m_prefecture})
        ar << *text;
    for (float post : {m_distancePostStart, m_distancePostStartOdd, m_distancePostEnd, m_distancePostEndOdd})
        ar << post;
}

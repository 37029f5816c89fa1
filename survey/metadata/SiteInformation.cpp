/*
 * Turns a site's survey method text into a display name and stores the site's position and name in
 * two forms. The name lookup relies on the method table of the survey record. The stored forms
 * carry latitude, longitude, elevation and name but not the method text, so reading a site leaves
 * that text alone.
 */
#include "survey/metadata/SiteInformation.h"

#include "survey/metadata/SurveyInformation.h"

#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"

std::string CSiteInformation::GetSurveyMethodName(int language) const
{
    // Looked up as a language-0 survey record would, starting from its default row 0.
    int row = CSurveyInformation::FindMethodRow(m_surveyMethodText, 0, 0);
    const CSurveyInformation::MethodRow& method = CSurveyInformation::MethodTable()[row];
    // Any language other than 1 gets the English name.
    return language == 1 ? method.japaneseName : method.englishName;
}

void CSiteInformation::Load(CArchive& ar)
{
    double latitude = 0.0, longitude = 0.0;
    float elevation = 0.0f;
    std::string name;
    ar >> latitude >> longitude >> elevation >> name;
    m_latitude = latitude;
    m_longitude = longitude;
    m_elevation = elevation;
    m_name = std::move(name);
}

void CSiteInformation::Store(CArchive& ar) const
{
    ar << m_latitude << m_longitude << m_elevation << m_name;
}

bool CSiteInformation::ReadFile(CBinaryReader& file)
{
    double latitude = 0.0, longitude = 0.0;
    float elevation = 0.0f;
    std::string name;
    // The four skipped bytes are the reserved integer that WriteFile puts before the name; the
    // archive form has none.
    if (!file.ReadDouble(latitude) || !file.ReadDouble(longitude) || !file.ReadFloat(elevation) ||
        !file.Skip(4) || !ReadStringFromFile(&file, name))
        return false;
    m_latitude = latitude;
    m_longitude = longitude;
    m_elevation = elevation;
    m_name = std::move(name);
    return true;
}

void CSiteInformation::WriteFile(CBinaryWriter& file) const
{
    file.WriteDouble(m_latitude);
    file.WriteDouble(m_longitude);
    file.WriteFloat(m_elevation);
    // Brings the fixed part to 8 + 8 + 4 + 4 = 24 bytes; without it ReadFile would skip into the
    // name.
    file.WriteInt32(0); // reserved
    WriteFileString(file, m_name);
}

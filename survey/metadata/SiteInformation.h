// Where the survey site lies: name, latitude and longitude in degrees (-1000 while unknown) and
// elevation in metres. The survey-method text is looked up for display only; no stored form
// carries it. Database type 3.
#pragma once

#include "survey/metadata/DatabaseObject.h"

#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CSiteInformation : public CDatabaseObject
{
public:
    CSiteInformation() : CDatabaseObject(TypeSite, "Site name") {}

    // English name (Japanese for language 1) of the method-table row that the survey-method
    // text names; row 0 when it names none.
    virtual std::string GetSurveyMethodName(int language) const;

    // Archive form: latitude, longitude, elevation, name. Load throws CArchiveException on damaged
    // data, record unchanged.
    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
    // .md3 form: latitude, longitude (float64), elevation (float32), four reserved bytes, name.
    // False on damaged data, record unchanged.
    bool ReadFile(CBinaryReader& file);
    void WriteFile(CBinaryWriter& file) const;

    double m_latitude = -1000.0;
    double m_longitude = -1000.0;
    float m_elevation = 0.0f;
    std::string m_surveyMethodText;
};

// Where the survey site lies: name, latitude and longitude in degrees (-1000 while unknown) and
// elevation in metres. The survey-method text is looked up for display only; no stored form
// carries it. Database type 3.
#pragma once

#include "survey/metadata/DatabaseObject.h"

#include <string>

class CSiteInformation : public CDatabaseObject
{
public:
    CSiteInformation() : CDatabaseObject(TypeSite, "Site name") {}

    // English name (Japanese for language 1) of the method-table row that the survey-method
    // text names; row 0 when it names none.
    virtual std::string GetSurveyMethodName(int language) const;

    double m_latitude = -1000.0;
    double m_longitude = -1000.0;
    float m_elevation = 0.0f;
    std::string m_surveyMethodText;
};

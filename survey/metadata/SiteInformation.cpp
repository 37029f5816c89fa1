#include "survey/metadata/SiteInformation.h"

#include "survey/metadata/SurveyInformation.h"

std::string CSiteInformation::GetSurveyMethodName(int language) const
{
    // Looked up as a language-0 survey record would, starting from its default row 0.
    int row = CSurveyInformation::FindMethodRow(m_surveyMethodText, 0, 0);
    const CSurveyInformation::MethodRow& method = CSurveyInformation::MethodTable()[row];
    return language == 1 ? method.japaneseName : method.englishName;
}

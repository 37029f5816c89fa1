// Where a section lies on a river levee: river, bank, position on the levee, prefecture and the
// start and end distance posts (metres along the river, each with an odd part). New records take
// the profile values (section "General"), else the defaults below; nothing writes them back.
#pragma once

#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CLeveeInformation
{
public:
    CLeveeInformation();
    virtual ~CLeveeInformation() = default;
    CLeveeInformation(const CLeveeInformation&) = default;
    CLeveeInformation& operator=(const CLeveeInformation&) = default;

    // Four texts, then the four distance-post values as float32. ReadFile returns false and Load
    // throws CArchiveException on damaged data; either way the record is left unchanged.
    virtual bool ReadFile(CBinaryReader& file);
    virtual void Load(CArchive& ar);
    virtual void WriteFile(CBinaryWriter& file) const;
    virtual void Store(CArchive& ar) const;

    std::string m_riverName = "小貝川";
    std::string m_riverSide = "左岸";
    std::string m_leveeLocation = "天端(中央)";
    std::string m_prefecture = "茨城県";
    float m_distancePostStart = 32000.0f;
    float m_distancePostStartOdd = 0.0f;
    float m_distancePostEnd = 33000.0f;
    float m_distancePostEndOdd = 0.0f;
};

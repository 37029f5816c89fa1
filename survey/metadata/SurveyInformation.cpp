/*
 * Matches free method text to a row of a fixed table and carries a survey record through its
 * archive and .md3 forms, both in the order index, text, acquisition, analysis. Both readers fill
 * locals and assign the members only after the last read has succeeded. Changing the text does not
 * move the index, so FindMethodIndex has to run before GetMethodUpperCode reflects a new text.
 */
#include "survey/metadata/SurveyInformation.h"

#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"

namespace
{

// The code of a row that occurs in the text (upper code first), or an empty view.
std::string_view NamedCode(const CSurveyInformation::MethodRow& row, std::string_view text, int language)
{
    // The upper code is tried whatever the language, so "SW2D" is recognised in a Japanese text
    // too.
    std::string_view upper = row.upperCode;
    if (!upper.empty() && text.find(upper) != std::string_view::npos)
        return upper;
    std::string_view own = language == 1 ? row.japaneseName : row.lowerCode;
    // The empty check matters because find() reports an empty view at position 0, and the rows
    // with blank cells would then match every text.
    if (!own.empty() && text.find(own) != std::string_view::npos)
        return own;
    return {};
}

} // namespace

const std::array<CSurveyInformation::MethodRow, CSurveyInformation::kMethodCount>&
CSurveyInformation::MethodTable()
{
    // The row number is what gets stored as the method index, so reordering or inserting rows
    // changes the meaning of saved records.
    static const std::array<MethodRow, kMethodCount> table = {{
        {"geophysical_exploration", "Geophysical exploration", "物理探査", "GEOPHYSICAL_EXPLORATION"},
        {"p_refraction", "P refraction", "P波屈折法", "REFRACTION_P"},
        {"s_refraction", "S refraction", "S波屈折法", "REFRACTION_S"},
        {"resistivity", "2D Resistivity method", "二次元電気探査", "RESISTIVITY2D"},
        {"surface_wave", "2D Surface wave method", "二次元表面波探査", "SW2D"},
        {"", "", "", "SW1D"},
        {"resistivity_3d", "3D Resistivity method", "三次元電気探査", "RESISTIVITY3D"},
        {"surface_wave_3d", "3D Surface wave method", "三次元表面波探査もしくは微動アレイ探査", "SW3D"},
        {"", "", "", "VELOCITY_LOGGING"},
    }};
    return table;
}

CSurveyInformation::CSurveyInformation(int language)
    : m_acquisition(language), m_analysis(language),
      m_methodText(language == 1 ? "物理探査" : "geophysical_exploration")
{
}

int CSurveyInformation::FindMethodRow(std::string_view text, int language, int current)
{
    int best = -1;
    std::string_view bestCode;
    for (int row = 0; row < kMethodCount; ++row) {
        std::string_view code = NamedCode(MethodTable()[row], text, language);
        if (code.empty())
            continue;
        // For "surface_wave_3d" in language 0, row 4 matches first with "surface_wave"; row 7 then
        // replaces it because its code is longer and contains that one. Unrelated codes do not
        // displace each other: "p_refraction s_refraction" stays at row 1.
        if (best < 0 || (code.size() > bestCode.size() && code.find(bestCode) != std::string_view::npos)) {
            best = row;
            bestCode = code;
        }
    }
    return best < 0 ? current : best;
}

int CSurveyInformation::FindMethodIndex(int language)
{
    m_methodIndex = FindMethodRow(m_methodText, language, m_methodIndex);
    return m_methodIndex;
}

std::string CSurveyInformation::GetMethodUpperCode() const
{
    // Load and ReadFile take the index from the data without a range check, so it is tested here
    // before it subscripts the table.
    if (m_methodIndex < 0 || m_methodIndex >= kMethodCount)
        return {};
    return MethodTable()[static_cast<size_t>(m_methodIndex)].upperCode;
}

void CSurveyInformation::Load(CArchive& ar, int version)
{
    int32_t index = 0;
    std::string text;
    ar >> index >> text;
    CAcquisitionInformation acquisition(m_acquisition);
    acquisition.Load(ar, version);
    CAnalysisInformation analysis(m_analysis);
    analysis.Load(ar);
    m_methodIndex = index;
    m_methodText = std::move(text);
    m_acquisition = std::move(acquisition);
    m_analysis = std::move(analysis);
}

bool CSurveyInformation::ReadFile(CBinaryReader& file, int version)
{
    int32_t index = 0;
    std::string text;
    CAcquisitionInformation acquisition(m_acquisition);
    CAnalysisInformation analysis(m_analysis);
    // The operands run in file order and stop at the first failure. The read position is not put
    // back.
    if (!file.ReadInt32(index) || !ReadStringFromFile(&file, text) || !acquisition.ReadFile(file, version) ||
        !analysis.ReadFile(file))
        return false;
    m_methodIndex = index;
    m_methodText = std::move(text);
    m_acquisition = std::move(acquisition);
    m_analysis = std::move(analysis);
    return true;
}

void CSurveyInformation::Store(CArchive& ar, std::span<int32_t, 20> streamIndex) const
{
    ar << m_methodIndex << m_methodText;
    // Flushed before the position is taken, so that it counts the index and text just written.
    ar.Flush();
    streamIndex[1] = static_cast<int32_t>(ar.GetPosition());
    m_acquisition.Store(ar);
    ar.Flush();
    streamIndex[2] = static_cast<int32_t>(ar.GetPosition());
    m_analysis.Store(ar);
}

void CSurveyInformation::WriteFile(CBinaryWriter& file) const
{
    file.WriteInt32(m_methodIndex);
    WriteFileString(file, m_methodText);
    m_acquisition.WriteFile(file);
    m_analysis.WriteFile(file);
}

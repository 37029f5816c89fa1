// The survey method of a data set with its acquisition and analysis records. The method is kept
// both as free text and as a row of the fixed nine-row method table; the row's upper code is what
// the database knows the method by.
#pragma once

#include "survey/metadata/AcquisitionInformation.h"
#include "survey/metadata/AnalysisInformation.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CSurveyInformation
{
public:
    // One row of the method table; an empty cell is an empty text.
    struct MethodRow {
        const char* lowerCode;
        const char* englishName;
        const char* japaneseName;
        const char* upperCode;
    };
    static constexpr int kMethodCount = 9;
    static const std::array<MethodRow, kMethodCount>& MethodTable();

    // Language 1 gives Japanese defaults, any other English; the acquisition and analysis
    // records are built for the same language.
    explicit CSurveyInformation(int language = 0);
    virtual ~CSurveyInformation() = default;
    CSurveyInformation(const CSurveyInformation&) = default;
    CSurveyInformation& operator=(const CSurveyInformation&) = default;

    // Archive form: method index, method text, then the acquisition record (version-gated) and the
    // analysis record. Throws CArchiveException on damaged data, record unchanged.
    virtual void Load(CArchive& ar, int version);
    // .md3 form, same order. False on damaged data, record unchanged.
    virtual bool ReadFile(CBinaryReader& file, int version);
    // Records the absolute archive positions of the acquisition record in streamIndex[1] and of
    // the analysis record in streamIndex[2].
    virtual void Store(CArchive& ar, std::span<int32_t, 20> streamIndex) const;
    virtual void WriteFile(CBinaryWriter& file) const;

    // Sets the method index to the table row that the method text names (see FindMethodRow) and
    // returns it; a text that names no row keeps the index.
    int FindMethodIndex(int language);
    // The row named by `text`: a row is named when its upper code, or else its lower code
    // (its Japanese name for language 1), occurs in the text, case-sensitively. The first named
    // row in table order wins, unless a later named row's code contains the winner's code: the
    // more specific code wins, so "resistivity_3d" names the 3D row, not "resistivity".
    // `current` when no row is named.
    static int FindMethodRow(std::string_view text, int language, int current);

    // Upper code of the method index; empty when the index lies outside the table.
    std::string GetMethodUpperCode() const;

    CAcquisitionInformation m_acquisition;
    CAnalysisInformation m_analysis;
    std::string m_methodText;
    int32_t m_methodIndex = 0;
};

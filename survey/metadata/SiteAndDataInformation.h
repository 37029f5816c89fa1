// The survey metadata block of a model or a section: investigation, site, survey (with acquisition
// and analysis), database record and job. The document's block also has a location record
// attached, which the block neither owns nor stores.
//
// Stored forms: the archive form inside each .geo section record and the counted-string form
// inside the .md3 file. A reader that meets damaged or short data leaves the block as it was.
//
// Destroying a block remembers its investigation and job values as the defaults of new blocks.
// A copy is a working copy (readers stage what they read in copies of sections): it takes its
// values from the block copied, not from the profile, and destroying it saves nothing.
#pragma once

#include "survey/metadata/DatabaseInformation.h"
#include "survey/metadata/InvestigationInformation.h"
#include "survey/metadata/JobInformation.h"
#include "survey/metadata/SiteInformation.h"
#include "survey/metadata/SurveyInformation.h"

#include <cstdint>
#include <span>

class CArchive;
class CBinaryReader;
class CBinaryWriter;
class CLocationInformation;

class CSiteAndDataInformation
{
public:
    CSiteAndDataInformation();
    ~CSiteAndDataInformation();
    // Every stored field; no location record attached.
    CSiteAndDataInformation(const CSiteAndDataInformation& other);
    // Copies every stored field; the attached location record stays as it was, and so does
    // whether destroying the block saves its values.
    CSiteAndDataInformation& operator=(const CSiteAndDataInformation& other);
    // For a block read into and then dropped: destroying it saves nothing.
    void DropWithoutSaving() { m_savesDefaults = false; }
    // For a copy that stands in for a new block, made to spare the profile's reads: destroying
    // it saves its values as a new block's would.
    void SaveWhenDropped() { m_savesDefaults = true; }

    // Archive form. Store records the acquisition and analysis positions in streamIndex[1] and
    // [2]. Load throws CArchiveException on damaged data, the block unchanged; the acquisition's
    // further text is read only for versions above 30.
    void Store(CArchive& ar, std::span<int32_t, 20> streamIndex) const;
    // `version` is the section record's. Records older than 28 hold only some parts: the job,
    // the investigation, then the survey record (above 16) or the acquisition and analysis
    // records; the other fields keep their values.
    void Load(CArchive& ar, int version);
    static constexpr int kWholeBlockVersion = 28;

    // .md3 form. ReadFile returns false on damaged data, the block unchanged; the acquisition's
    // further text is read only for versions above 30. WriteFile writes the kRecordVersion form
    // (survey/metadata/RecordVersion.h).
    void WriteFile(CBinaryWriter& file) const;
    bool ReadFile(CBinaryReader& file, int version);

    int32_t m_versionA = 1;
    int32_t m_versionB = 1;
    CInvestigationInformation m_investigation;
    CSiteInformation m_site;
    CSurveyInformation m_survey{0};
    CDatabaseInformation m_database;
    CJobInformation m_job;
    CLocationInformation* m_locationInformation = nullptr;

private:
    bool m_savesDefaults = true;
};

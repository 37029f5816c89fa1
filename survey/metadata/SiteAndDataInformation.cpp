/*
 * Joins the metadata records into one block that is copied, stored and read as a unit. The writers
 * put out two version numbers and then investigation, site, survey, database and job, each record
 * writing itself. Readers run the same sequence on copies of the records and move them into the
 * block only after the last one has been read, so a failure halfway cannot mix old and new parts.
 */
#include "survey/metadata/SiteAndDataInformation.h"

#include "platform/Archive.h"
#include "platform/SettingsStore.h"

CSiteAndDataInformation::CSiteAndDataInformation() = default;

// Written out by hand, as is the assignment, so a new stored field must be added to both or copies
// will lose it.
CSiteAndDataInformation::CSiteAndDataInformation(const CSiteAndDataInformation& other)
    : m_versionA(other.m_versionA), m_versionB(other.m_versionB), m_investigation(other.m_investigation),
      m_site(other.m_site), m_survey(other.m_survey), m_database(other.m_database), m_job(other.m_job),
      m_savesDefaults(false)
{
}

CSiteAndDataInformation::~CSiteAndDataInformation()
{
    // The members are still alive while the destructor body runs, so their values can be saved
    // here.
    if (!m_savesDefaults)
        return;
    // Every model and section holds a block, so many are destroyed together at exit: one
    // transaction each rather than one per value.
    CSettingsBatch batch;
    m_investigation.SaveDefaults();
    m_job.SaveDefaults();
}

CSiteAndDataInformation& CSiteAndDataInformation::operator=(const CSiteAndDataInformation& other)
{
    m_versionA = other.m_versionA;
    m_versionB = other.m_versionB;
    m_investigation = other.m_investigation;
    m_site = other.m_site;
    m_survey = other.m_survey;
    m_database = other.m_database;
    m_job = other.m_job;
    return *this;
}

void CSiteAndDataInformation::Store(CArchive& ar, std::span<int32_t, 20> streamIndex) const
{
    ar << m_versionA << m_versionB;
    m_investigation.Store(ar);
    m_site.Store(ar);
    m_survey.Store(ar, streamIndex);
    m_database.Store(ar);
    m_job.Store(ar);
}

void CSiteAndDataInformation::Load(CArchive& ar, int version)
{
    // This older layout starts with the job, which comes last in the whole-block layout, and has
    // no leading version numbers.
    if (version < kWholeBlockVersion) {
        CJobInformation job(m_job);
        job.Load(ar);
        CInvestigationInformation investigation(m_investigation);
        investigation.Load(ar);
        CSurveyInformation survey(m_survey);
        if (version > 16) {
            survey.Load(ar, version);
        } else {
            // A version 16 record lands here and gives four acquisition texts, without the further
            // text, and then four analysis texts.
            survey.m_acquisition.Load(ar, version);
            survey.m_analysis.Load(ar);
        }
        m_job = std::move(job);
        m_investigation = std::move(investigation);
        m_survey = std::move(survey);
        return;
    }
    int32_t versionA = 0;
    int32_t versionB = 0;
    ar >> versionA >> versionB;
    // The staged records start as copies, not as new ones, so that what a record's reader does not
    // fill keeps its present value. The site's survey method text is one such field.
    CInvestigationInformation investigation(m_investigation);
    investigation.Load(ar);
    CSiteInformation site(m_site);
    site.Load(ar);
    CSurveyInformation survey(m_survey);
    survey.Load(ar, version);
    CDatabaseInformation database(m_database);
    database.Load(ar);
    CJobInformation job(m_job);
    job.Load(ar);

    m_versionA = versionA;
    m_versionB = versionB;
    m_investigation = std::move(investigation);
    m_site = std::move(site);
    m_survey = std::move(survey);
    m_database = std::move(database);
    m_job = std::move(job);
}

void CSiteAndDataInformation::WriteFile(CBinaryWriter& file) const
{
    file.WriteInt32(m_versionA);
    file.WriteInt32(m_versionB);
    m_investigation.WriteFile(file);
    m_site.WriteFile(file);
    m_survey.WriteFile(file);
    m_database.WriteFile(file);
    m_job.WriteFile(file);
}

bool CSiteAndDataInformation::ReadFile(CBinaryReader& file, int version)
{
    int32_t versionA = 0;
    int32_t versionB = 0;
    CInvestigationInformation investigation(m_investigation);
    CSiteInformation site(m_site);
    CSurveyInformation survey(m_survey);
    CDatabaseInformation database(m_database);
    CJobInformation job(m_job);
    // The chain follows the stored order and stops at the first failure, before any member has
    // been assigned.
    bool ok = file.ReadInt32(versionA) && file.ReadInt32(versionB) && investigation.ReadFile(file) &&
              site.ReadFile(file) && survey.ReadFile(file, version) && database.ReadFile(file) &&
              job.ReadFile(file);
    if (!ok)
        return false;
    m_versionA = versionA;
    m_versionB = versionB;
    m_investigation = std::move(investigation);
    m_site = std::move(site);
    m_survey = std::move(survey);
    m_database = std::move(database);
    m_job = std::move(job);
    return true;
}

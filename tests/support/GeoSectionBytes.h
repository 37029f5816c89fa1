// A .geo section with fixed contents and its block bytes built by hand, for the section block and
// the .geo file tests. The metadata and levee records get fixed values so the profile's defaults
// never reach the bytes.
#pragma once

#include "model/geosection/Section.h"
#include "support/ByteBuilder.h"

#include <cstddef>

namespace geosection_bytes
{

inline void FixRecords(CSection& s)
{
    CSiteAndDataInformation& m = s.m_metadata;
    m.m_versionA = 1;
    m.m_versionB = 2;
    m.m_investigation.m_project = "P";
    m.m_investigation.m_investigationName.clear();
    m.m_investigation.m_client.clear();
    m.m_investigation.m_contractor.clear();
    m.m_investigation.m_application.clear();
    m.m_investigation.m_site.clear();
    m.m_site.m_latitude = 35.5;
    m.m_site.m_longitude = 139.25;
    m.m_site.m_elevation = 12.5f;
    m.m_site.m_name.clear();
    m.m_survey.m_methodIndex = 3;
    m.m_survey.m_methodText = "SW";
    CAcquisitionInformation& q = m.m_survey.m_acquisition;
    q.m_operator = "Op";
    q.m_acquisitionDate.clear();
    q.m_furtherText = "Fa";
    q.m_method.clear();
    q.m_instrument.clear();
    CAnalysisInformation& a = m.m_survey.m_analysis;
    a.m_analyst = "An";
    a.m_method.clear();
    a.m_software.clear();
    a.m_furtherText.clear();
    m.m_database.m_databaseName.clear();
    m.m_database.m_fileName.clear();
    m.m_database.m_folderPath.clear();
    m.m_database.m_databaseId = 77;
    m.m_job.m_year = 2024;
    m.m_job.m_number = 5;
    m.m_job.m_office.clear();
    m.m_job.m_name = "Jn";
    s.m_levee.m_riverName = "R";
    s.m_levee.m_riverSide = "S";
    s.m_levee.m_leveeLocation = "L";
    s.m_levee.m_prefecture = "Pf";
    s.m_levee.m_distancePostStart = 1.0f;
    s.m_levee.m_distancePostStartOdd = 2.0f;
    s.m_levee.m_distancePostEnd = 3.0f;
    s.m_levee.m_distancePostEndOdd = 4.0f;
}

// The metadata block of FixRecords in the whole-block form (versions 28 and later); the offsets
// of its acquisition and analysis records from the block's start.
inline void AppendMetadata(CByteBuilder& b, bool furtherText, size_t& acquisition, size_t& analysis)
{
    const size_t start = b.Size();
    b.I32(1).I32(2);
    b.Archived(u"P").Archived(u"").Archived(u"").Archived(u"").Archived(u"").Archived(u"");
    b.F64(35.5).F64(139.25).F32(12.5f).Archived(u"");
    b.I32(3).Archived(u"SW");
    acquisition = b.Size() - start;
    b.Archived(u"Op").Archived(u"");
    if (furtherText)
        b.Archived(u"Fa");
    b.Archived(u"").Archived(u"");
    analysis = b.Size() - start;
    b.Archived(u"An").Archived(u"").Archived(u"").Archived(u"");
    b.Archived(u"").Archived(u"").Archived(u"").I32(77);
    b.I32(2024).I32(5).Archived(u"").Archived(u"Jn");
}

inline void AppendLevee(CByteBuilder& b)
{
    b.Archived(u"R").Archived(u"S").Archived(u"L").Archived(u"Pf").F32(1.0f).F32(2.0f).F32(3.0f).F32(4.0f);
}

// A full location record (versions 27 and later): zone, easting, northing, latitude,
// longitude, elevation, x, y.
inline void AppendLocation(CByteBuilder& b, const CLocation& l)
{
    b.I32(l.m_zone).F64(l.m_easting).F64(l.m_northing).F64(l.m_latitude).F64(l.m_longitude);
    b.F64(l.m_elevation).F64(l.m_x).F64(l.m_y);
}

} // namespace geosection_bytes

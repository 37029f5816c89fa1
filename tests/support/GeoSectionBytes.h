// A .geo section with fixed contents and its block bytes built by hand, for the section block and
// the .geo file tests. The metadata and levee records get fixed values so the profile's defaults
// never reach the bytes.
#pragma once

#include "model/geosection/Section.h"
#include "support/ByteBuilder.h"

#include <cstddef>
#include <cstring>
#include <string>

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

namespace geosection_bytes
{

// The version-31 block of a section left as Allocate, SetDefaults and FixRecords leave it (no
// mesh, no items, no nodes, an nx by nz grid of 1.0 at column positions 0, no flags or logs).
// The builder holds the file from its first byte, so its offsets are the index's positions.
inline void AppendDefaultBlock(CByteBuilder& b, int nx, int nz, int32_t valueLocation)
{
    b.I32(31);
    const size_t indexAt = b.Size();
    for (int n = 0; n < 20; ++n)
        b.I32(0);
    b.I32(0).F32(-1.0e8f).I32(valueLocation).I32(0);
    const size_t locationAt = b.Size();
    CLocation unset;
    AppendLocation(b, unset);
    AppendLocation(b, unset);
    b.I32(0).F32(0).F32(0).I32(0);
    b.I32(0).I32(1).I32(0);
    b.I32(nx).I32(nz);
    for (int i = 0; i <= nx; ++i)
        b.F32(0.0f);
    b.I32(0).I32(0);
    for (int n = 0; n < nx * nz; ++n)
        b.F32(1.0f);
    b.I32(0).I32(2).I32(0).I32(25).I32(100).I32(1).I32(10).I32(1).I32(0).F32(10.0f);
    b.I32(0).I32(0);
    const size_t metadataAt = b.Size();
    size_t acquisition = 0, analysis = 0;
    AppendMetadata(b, true, acquisition, analysis);
    AppendLevee(b);
    b.I32(0).I32(-1).I32(0).I32(-1);
    const int32_t index[4] = {static_cast<int32_t>(locationAt),
                              static_cast<int32_t>(metadataAt + acquisition),
                              static_cast<int32_t>(metadataAt + analysis), static_cast<int32_t>(metadataAt)};
    std::string bytes = b.Bytes();
    std::memcpy(bytes.data() + indexAt, index, sizeof index);
    b = CByteBuilder().Append(bytes);
}

} // namespace geosection_bytes

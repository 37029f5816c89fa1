/*
 * Checks the block that joins investigation, site, survey, database and job data, in its archive
 * form, its .md3 file form and its dealings with the settings store. Fill sets known values,
 * ArchiveBytes and FileBytes spell out the matching bytes by hand, and ExpectSame compares two
 * blocks, so writing and reading are each tested against a fixed layout and not just against each
 * other. Further tests cover older versions, truncated input and the attached location record. The
 * profile tests at the end follow which blocks read the store when built and save to it when
 * destroyed.
 */
#include "survey/metadata/SiteAndDataInformation.h"

#include "FreshProfile.h"
#include "platform/Archive.h"
#include "support/ByteBuilder.h"
#include "survey/metadata/LocationInformation.h"
#include "survey/metadata/RecordVersion.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{

// Sets the fields that the hand-written layouts hold, since a new block starts with profile values
// that could differ between runs. Any change here needs the same change in ArchiveBytes and
// FileBytes. The two empty texts, client and folder path, keep the empty-string case inside each
// layout test.
void Fill(CSiteAndDataInformation& block)
{
    block.m_versionA = 3;
    block.m_versionB = 4;
    block.m_investigation.m_project = "P";
    block.m_investigation.m_investigationName = "調査";
    block.m_investigation.m_client = "";
    block.m_investigation.m_contractor = "Co";
    block.m_investigation.m_application = "Ap";
    block.m_investigation.m_site = "St";
    block.m_site.m_latitude = 35.5;
    block.m_site.m_longitude = 139.25;
    block.m_site.m_elevation = 12.5f;
    block.m_site.m_name = "Nm";
    block.m_survey.m_methodIndex = 7;
    block.m_survey.m_methodText = "SW3D";
    block.m_survey.m_acquisition.m_operator = "Op";
    block.m_survey.m_acquisition.m_acquisitionDate = "2020/01/02";
    block.m_survey.m_acquisition.m_furtherText = "Fa";
    block.m_survey.m_acquisition.m_method = "Me";
    block.m_survey.m_acquisition.m_instrument = "In";
    block.m_survey.m_analysis.m_analyst = "An";
    block.m_survey.m_analysis.m_method = "Am";
    block.m_survey.m_analysis.m_software = "Sw";
    block.m_survey.m_analysis.m_furtherText = "Fb";
    block.m_database.m_databaseName = "Db";
    block.m_database.m_databaseId = 77;
    block.m_database.m_fileName = "f.md3";
    block.m_database.m_folderPath = "";
    block.m_job.m_year = 2023;
    block.m_job.m_number = 9;
    block.m_job.m_office = "Of";
    block.m_job.m_name = "Jn";
}

// The archive form of Fill()'s block. Returns the positions of the acquisition and analysis
// records relative to the block's start.
std::string ArchiveBytes(bool withFurtherText, size_t* acquisition = nullptr, size_t* analysis = nullptr)
{
    // Built piece by piece without the block's own code, so a mistake in Store or Load can't
    // cancel itself out here.
    CByteBuilder b;
    b.I32(3).I32(4);
    b.Archived(u"P").Archived(u"調査").Archived(u"").Archived(u"Co").Archived(u"Ap").Archived(u"St");
    b.F64(35.5).F64(139.25).F32(12.5f).Archived(u"Nm");
    b.I32(7).Archived(u"SW3D");
    // The position is taken just before the record's first text, so it is the offset at which a
    // reader would start on the acquisition record.
    if (acquisition)
        *acquisition = b.Size();
    b.Archived(u"Op").Archived(u"2020/01/02");
    // Records before version 31 lack this text. It sits between date and method, so a reader that
    // got the version wrong would take the method for the further text and shift all that follows.
    if (withFurtherText)
        b.Archived(u"Fa");
    b.Archived(u"Me").Archived(u"In");
    if (analysis)
        *analysis = b.Size();
    b.Archived(u"An").Archived(u"Am").Archived(u"Sw").Archived(u"Fb");
    // The id comes after the three texts, although Fill sets it second; the stored order is what
    // counts.
    b.Archived(u"Db").Archived(u"f.md3").Archived(u"").I32(77);
    b.I32(2023).I32(9).Archived(u"Of").Archived(u"Jn");
    return b.Bytes();
}

// The .md3 form of Fill()'s block.
std::string FileBytes(bool withFurtherText)
{
    CByteBuilder b;
    b.I32(3).I32(4);
    b.Counted(u"P").Counted(u"調査").Counted(u"").Counted(u"Co").Counted(u"Ap").Counted(u"St");
    // Unlike the archive form, the file form has a 32-bit zero between the elevation and the site
    // name. Leaving it out would shift the name and everything behind it by four bytes.
    b.F64(35.5).F64(139.25).F32(12.5f).I32(0).Counted(u"Nm");
    b.I32(7).Counted(u"SW3D");
    b.Counted(u"Op").Counted(u"2020/01/02");
    if (withFurtherText)
        b.Counted(u"Fa");
    b.Counted(u"Me").Counted(u"In");
    b.Counted(u"An").Counted(u"Am").Counted(u"Sw").Counted(u"Fb");
    b.Counted(u"Db").Counted(u"f.md3").Counted(u"").I32(77);
    b.I32(2023).I32(9).Counted(u"Of").Counted(u"Jn");
    return b.Bytes();
}

// Compares field by field, so a failure names the field that differs. The location pointer is left
// out because copies and reads do not carry it; tests that care check it themselves. A field added
// to the block has to be added here too, or the tests would not notice its loss.
void ExpectSame(const CSiteAndDataInformation& a, const CSiteAndDataInformation& b)
{
    EXPECT_EQ(a.m_versionA, b.m_versionA);
    EXPECT_EQ(a.m_versionB, b.m_versionB);
    EXPECT_EQ(a.m_investigation.m_project, b.m_investigation.m_project);
    EXPECT_EQ(a.m_investigation.m_investigationName, b.m_investigation.m_investigationName);
    EXPECT_EQ(a.m_investigation.m_client, b.m_investigation.m_client);
    EXPECT_EQ(a.m_investigation.m_contractor, b.m_investigation.m_contractor);
    EXPECT_EQ(a.m_investigation.m_application, b.m_investigation.m_application);
    EXPECT_EQ(a.m_investigation.m_site, b.m_investigation.m_site);
    EXPECT_EQ(a.m_site.m_latitude, b.m_site.m_latitude);
    EXPECT_EQ(a.m_site.m_longitude, b.m_site.m_longitude);
    EXPECT_EQ(a.m_site.m_elevation, b.m_site.m_elevation);
    EXPECT_EQ(a.m_site.m_name, b.m_site.m_name);
    EXPECT_EQ(a.m_site.m_databaseId, b.m_site.m_databaseId);
    EXPECT_EQ(a.m_survey.m_methodIndex, b.m_survey.m_methodIndex);
    EXPECT_EQ(a.m_survey.m_methodText, b.m_survey.m_methodText);
    const CAcquisitionInformation& qa = a.m_survey.m_acquisition;
    const CAcquisitionInformation& qb = b.m_survey.m_acquisition;
    EXPECT_EQ(qa.m_operator, qb.m_operator);
    EXPECT_EQ(qa.m_acquisitionDate, qb.m_acquisitionDate);
    EXPECT_EQ(qa.m_furtherText, qb.m_furtherText);
    EXPECT_EQ(qa.m_method, qb.m_method);
    EXPECT_EQ(qa.m_instrument, qb.m_instrument);
    const CAnalysisInformation& na = a.m_survey.m_analysis;
    const CAnalysisInformation& nb = b.m_survey.m_analysis;
    EXPECT_EQ(na.m_analyst, nb.m_analyst);
    EXPECT_EQ(na.m_method, nb.m_method);
    EXPECT_EQ(na.m_software, nb.m_software);
    EXPECT_EQ(na.m_furtherText, nb.m_furtherText);
    EXPECT_EQ(a.m_database.m_databaseName, b.m_database.m_databaseName);
    EXPECT_EQ(a.m_database.m_databaseId, b.m_database.m_databaseId);
    EXPECT_EQ(a.m_database.m_fileName, b.m_database.m_fileName);
    EXPECT_EQ(a.m_database.m_folderPath, b.m_database.m_folderPath);
    EXPECT_EQ(a.m_job.m_year, b.m_job.m_year);
    EXPECT_EQ(a.m_job.m_number, b.m_job.m_number);
    EXPECT_EQ(a.m_job.m_office, b.m_job.m_office);
    EXPECT_EQ(a.m_job.m_name, b.m_job.m_name);
}

TEST(SiteAndDataInformation, WriteFile_MatchesTheMd3Layout)
{
    CSiteAndDataInformation block;
    Fill(block);
    CBinaryWriter out;
    block.WriteFile(out);
    EXPECT_EQ(out.Bytes(), FileBytes(true));
}

TEST(SiteAndDataInformation, ReadFile_TakesEveryFieldOfTheMd3Layout)
{
    CSiteAndDataInformation expected;
    Fill(expected);
    CSiteAndDataInformation block;
    CBinaryReader in(FileBytes(true));
    ASSERT_TRUE(block.ReadFile(in, kRecordVersion));
    // Equal fields alone would not show bytes left unread, and those would put the next reader at
    // the wrong place.
    EXPECT_TRUE(in.AtEnd());
    ExpectSame(block, expected);
}

TEST(SiteAndDataInformation, ReadFile_OldVersionsHaveFourAcquisitionStrings)
{
    // Both versions lie below 31, where the further text begins to be stored.
    for (int version : {27, 30}) {
        CSiteAndDataInformation expected;
        Fill(expected);
        CSiteAndDataInformation block;
        // The value is set on both sides because the old form has nothing to replace it with: the
        // read must leave the text alone, not clear it.
        block.m_survey.m_acquisition.m_furtherText = "old";
        expected.m_survey.m_acquisition.m_furtherText = "old";
        CBinaryReader in(FileBytes(false));
        ASSERT_TRUE(block.ReadFile(in, version)) << version;
        EXPECT_TRUE(in.AtEnd());
        ExpectSame(block, expected);
    }
}

TEST(SiteAndDataInformation, FileForm_EmptyTextIsCountTwoAndOneZeroUnit)
{
    CSiteAndDataInformation block;
    Fill(block);
    block.m_job.m_name = "";
    CBinaryWriter out;
    block.WriteFile(out);
    const std::string& bytes = out.Bytes();
    ASSERT_GE(bytes.size(), 6u);
    // The job name is the last text in the file form, so its encoding is the final six bytes: a
    // four-byte little-endian count of 2, then one zero UTF-16 unit. The count is thus in bytes
    // and includes the terminator. The explicit length 6 is needed because the literal contains
    // zeros, at the first of which the string would otherwise end.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x02\x00\x00\x00\x00\x00", 6));
}

TEST(SiteAndDataInformation, FileRoundTrip_KeepsEveryField)
{
    CSiteAndDataInformation written;
    Fill(written);
    // -3.25 is exact in binary, so the round trip can be compared with plain equality.
    written.m_site.m_elevation = -3.25f;
    CBinaryWriter out;
    written.WriteFile(out);
    CSiteAndDataInformation read;
    CBinaryReader in(out.Bytes());
    ASSERT_TRUE(read.ReadFile(in, kRecordVersion));
    ExpectSame(read, written);
}

TEST(SiteAndDataInformation, ReadFile_DamagedBlockLeavesTheBlockAsItWas)
{
    const std::string good = FileBytes(true);
    CSiteAndDataInformation reference;
    Fill(reference);
    // The good bytes hold "Of" as the office, so a read that stored it before failing on the job
    // name behind it would show up as a difference.
    reference.m_job.m_office = "before";
    // Every truncation point fails and changes nothing.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CSiteAndDataInformation block;
        Fill(block);
        block.m_job.m_office = "before";
        CBinaryReader in(good.substr(0, cut));
        ASSERT_FALSE(block.ReadFile(in, kRecordVersion)) << cut;
        ExpectSame(block, reference);
    }
    // Counts that lie: negative, past the end, huge.
    for (int32_t count : {-2, -1, 1000, 0x7FFFFFFF}) {
        std::string bad = good;
        // Offset 8 follows from the two 32-bit version numbers at the start. The bytes after the
        // count stay intact, so the count alone has to make the read fail.
        int32_t* first = reinterpret_cast<int32_t*>(bad.data() + 8); // the project's count
        std::memcpy(first, &count, 4);
        CSiteAndDataInformation block;
        Fill(block);
        block.m_job.m_office = "before";
        CBinaryReader in(bad);
        EXPECT_FALSE(block.ReadFile(in, kRecordVersion)) << count;
        ExpectSame(block, reference);
    }
}

TEST(SiteAndDataInformation, Store_MatchesTheArchiveLayoutAndFillsTheStreamIndex)
{
    CSiteAndDataInformation block;
    Fill(block);
    CBinaryWriter out;
    // The filler moves the block away from position 0. Otherwise offsets relative to the block and
    // positions in the whole stream would be equal, and the index checks could not tell them
    // apart.
    out.WriteBytes(std::string(100, 'x'));
    CArchive ar(out);
    std::array<int32_t, 20> index{};
    index[3] = 55; // other entries belong to the section
    // Store writes the block and notes where its acquisition and analysis records begin, in
    // entries 1 and 2. It must leave the other entries alone, as the preset 55 shows for entry 3.
    block.Store(ar, index);
    size_t acquisition = 0;
    size_t analysis = 0;
    std::string expected = ArchiveBytes(true, &acquisition, &analysis);
    EXPECT_EQ(out.Bytes().substr(100), expected);
    // With 100 bytes in front, a record that starts n bytes into the block must be listed as 100 +
    // n.
    EXPECT_EQ(index[1], static_cast<int32_t>(100 + acquisition));
    EXPECT_EQ(index[2], static_cast<int32_t>(100 + analysis));
    EXPECT_EQ(index[3], 55);
}

TEST(SiteAndDataInformation, Load_TakesEveryFieldOfTheArchiveLayout)
{
    CSiteAndDataInformation expected;
    Fill(expected);
    CSiteAndDataInformation block;
    CBinaryReader in(ArchiveBytes(true));
    CArchive ar(in);
    // Load reports failure by throwing, so there is no result to test; an exception would fail the
    // test here.
    block.Load(ar, kRecordVersion);
    EXPECT_TRUE(in.AtEnd());
    ExpectSame(block, expected);
}

TEST(SiteAndDataInformation, Load_Version30HasFourAcquisitionStrings)
{
    CSiteAndDataInformation expected;
    Fill(expected);
    expected.m_survey.m_acquisition.m_furtherText = "old";
    CSiteAndDataInformation block;
    block.m_survey.m_acquisition.m_furtherText = "old";
    CBinaryReader in(ArchiveBytes(false));
    CArchive ar(in);
    // Version 30 is the last one without the further text, so this pins the boundary for the
    // archive form. The preset "old" has to survive the read.
    block.Load(ar, 30);
    EXPECT_TRUE(in.AtEnd());
    ExpectSame(block, expected);
}

TEST(SiteAndDataInformation, Load_AcceptsEightBitArchiveStrings)
{
    // The first investigation text without the UTF-16 marker: a one-byte length and 8-bit text.
    std::string bytes = ArchiveBytes(true);
    std::string marked = CByteBuilder().Archived(u"P").Bytes();
    // Makes sure that the project text really starts at offset 8, behind the two version numbers,
    // before it is cut out. A changed layout then fails here and not in a puzzling way further
    // down.
    ASSERT_EQ(bytes.substr(8, marked.size()), marked);
    // The literal is split because a hex escape takes in all hex digits that follow, and A, B and
    // C are hex digits. The length 4 is the length byte plus three characters.
    bytes.replace(8, marked.size(),
                  std::string("\x03"
                              "ABC",
                              4));
    CSiteAndDataInformation block;
    CBinaryReader in(bytes);
    CArchive ar(in);
    block.Load(ar, kRecordVersion);
    EXPECT_EQ(block.m_investigation.m_project, "ABC");
    // The job name is the last text, so reading it correctly shows that the shorter string left
    // the rest of the stream in step.
    EXPECT_EQ(block.m_job.m_name, "Jn");
}

TEST(SiteAndDataInformation, ArchiveRoundTrip_KeepsEveryField)
{
    CSiteAndDataInformation written;
    Fill(written);
    // A negative id checks that the sign survives. The 300 characters on the next line are too
    // many for a one-byte length.
    written.m_database.m_databaseId = -1;
    written.m_survey.m_analysis.m_method = std::string(300, 'm'); // the longer length form
    CBinaryWriter out;
    CArchive store(out);
    std::array<int32_t, 20> index{};
    written.Store(store, index);
    CSiteAndDataInformation read;
    CBinaryReader in(out.Bytes());
    CArchive load(in);
    read.Load(load, kRecordVersion);
    ExpectSame(read, written);
}

TEST(SiteAndDataInformation, Load_DamagedBlockThrowsAndLeavesTheBlockAsItWas)
{
    const std::string good = ArchiveBytes(true);
    CSiteAndDataInformation reference;
    Fill(reference);
    // The loop stops one byte short of the full block, so each length tried is incomplete and has
    // to throw.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CSiteAndDataInformation block;
        Fill(block);
        CBinaryReader in(good.substr(0, cut));
        CArchive ar(in);
        EXPECT_THROW(block.Load(ar, kRecordVersion), CArchiveException) << cut;
        ExpectSame(block, reference);
    }
}

TEST(SiteAndDataInformation, AttachedLocationRecordIsNeitherCopiedNorReleased)
{
    // The record is owned out here and outlives both blocks; a block only borrows the pointer.
    auto location = std::make_unique<CLocationInformation>();
    location->m_name = "ignored";
    location->m_locations.resize(4);
    {
        CSiteAndDataInformation source;
        Fill(source);
        CSiteAndDataInformation target;
        target.m_locationInformation = location.get();
        // The source has no location record, so a plain member-by-member copy would overwrite the
        // target's pointer with null.
        target = source;
        EXPECT_EQ(target.m_locationInformation, location.get());
        ExpectSame(target, source);
    }
    // Still whole after the block is gone (a release would show under the sanitizers).
    EXPECT_EQ(location->GetLocationCount(), 4);
    EXPECT_EQ(location->GetType(), 0);
    // GetName gives an empty text even though m_name was set above, and the count of 4 comes from
    // the resized list.
    EXPECT_EQ(location->GetName(), "");
    EXPECT_EQ(location->m_databaseId, -1);
}

TEST(SiteAndDataInformation, Load_OldSectionRecordsHoldOnlySomeParts)
{
    // Version 20: job, investigation, survey record. Version 12: job, investigation, acquisition
    // and analysis records. Acquisition records before 31 have no further text.
    CByteBuilder job;
    // In these old forms the job comes first, whereas the current archive form ends with it. They
    // also hold no version numbers, site or database fields.
    job.I32(2023).I32(9).Archived(u"Of").Archived(u"Jn");
    CByteBuilder investigation;
    investigation.Archived(u"P").Archived(u"調査").Archived(u"").Archived(u"Co").Archived(u"Ap").Archived(
        u"St");
    CByteBuilder records;
    records.Archived(u"Op").Archived(u"2020/01/02").Archived(u"Me").Archived(u"In");
    records.Archived(u"An").Archived(u"Am").Archived(u"Sw").Archived(u"Fb");
    const std::string v20 = job.Bytes() + investigation.Bytes() +
                            CByteBuilder().I32(7).Archived(u"SW3D").Bytes() + records.Bytes();
    const std::string v12 = job.Bytes() + investigation.Bytes() + records.Bytes();

    // Both versions share one check; the version passed to Load is what tells it whether the
    // method index and text are present.
    for (const auto& [version, bytes] : {std::pair{20, v20}, std::pair{12, v12}}) {
        CSiteAndDataInformation expected;
        Fill(expected);
        CSiteAndDataInformation block;
        Fill(block);
        // What old records do not hold keeps its value.
        block.m_versionA = expected.m_versionA = 1;
        block.m_site.m_name = expected.m_site.m_name = "kept";
        block.m_database.m_databaseId = expected.m_database.m_databaseId = 5;
        block.m_survey.m_acquisition.m_furtherText = expected.m_survey.m_acquisition.m_furtherText = "kept";
        // Version 12 has no method index or text, so both must keep these values. Version 20 does
        // store them, so there the expected values stay those from Fill.
        if (version == 12) {
            block.m_survey.m_methodIndex = expected.m_survey.m_methodIndex = 2;
            block.m_survey.m_methodText = expected.m_survey.m_methodText = "old";
        }
        // Different values before the read, so the read is what sets them.
        block.m_job = CJobInformation();
        block.m_investigation = CInvestigationInformation();
        block.m_survey.m_analysis.m_analyst = "before";
        CBinaryReader in(bytes);
        CArchive ar(in);
        block.Load(ar, version);
        EXPECT_TRUE(in.AtEnd()) << version;
        ExpectSame(block, expected);

        // The old layouts go through the same truncation check, since each has its own order of
        // reads and so its own places to run out of data.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            CSiteAndDataInformation damaged;
            Fill(damaged);
            CSiteAndDataInformation reference;
            Fill(reference);
            CBinaryReader short_(bytes.substr(0, cut));
            CArchive sar(short_);
            EXPECT_THROW(damaged.Load(sar, version), CArchiveException);
            ExpectSame(damaged, reference);
        }
    }
}

using SiteAndDataInformationProfile = FreshProfile;

// The profile tests need a suite name of their own: gtest does not allow TEST and TEST_F to share
// one, because all tests of a suite must use the same fixture class.
TEST_F(SiteAndDataInformationProfile, NewBlockWithoutProfileHasTheDefaults)
{
    CSiteAndDataInformation block;
    EXPECT_EQ(block.m_versionA, 1);
    EXPECT_EQ(block.m_versionB, 1);
    EXPECT_EQ(block.m_investigation.m_project, "Project");
    EXPECT_EQ(block.m_investigation.m_investigationName, "InvestigationName");
    EXPECT_EQ(block.m_investigation.m_client, "Client");
    EXPECT_EQ(block.m_investigation.m_contractor, "Contractor");
    EXPECT_EQ(block.m_investigation.m_application, "Purpose");
    EXPECT_EQ(block.m_investigation.m_site, "Site");
    EXPECT_EQ(block.m_site.m_name, "Site name");
    EXPECT_EQ(block.m_survey.m_methodText, "geophysical_exploration");
    EXPECT_EQ(block.m_survey.m_methodIndex, 0);
    EXPECT_EQ(block.m_survey.m_acquisition.m_operator, "Operator"); // built for language 0
    EXPECT_EQ(block.m_database.m_databaseId, -1);
    EXPECT_EQ(block.m_job.m_year, 2019);
    EXPECT_EQ(block.m_job.m_number, 1);
    EXPECT_EQ(block.m_job.m_office, "");
    EXPECT_EQ(block.m_job.m_name, "");
    EXPECT_EQ(block.m_locationInformation, nullptr);
}

// The inner scope ends the block's life before the checks, since the destructor is what saves.
// Only investigation and job values go to the store; the edited operator must not appear there.
TEST_F(SiteAndDataInformationProfile, DestroyingABlockSavesItsInvestigationAndJob)
{
    {
        CSiteAndDataInformation block;
        block.m_investigation.m_client = "Prefecture";
        block.m_job.m_number = 12;
        block.m_job.m_office = "Sendai";
        block.m_survey.m_acquisition.m_operator = "not saved by the block";
    }
    EXPECT_EQ(Text("Investigation_sClient"), "Prefecture");
    // Fields nobody touched are saved as well, so the placeholder becomes a stored value.
    EXPECT_EQ(Text("Investigation_sProject"), "Project");
    EXPECT_EQ(Text("Job_sOffice"), "Sendai");
    EXPECT_EQ(Text("Acquisition_sOperator"), std::nullopt);
    CSiteAndDataInformation next;
    EXPECT_EQ(next.m_investigation.m_client, "Prefecture");
    EXPECT_EQ(next.m_job.m_number, 12);
}

// The statement runs in a child process, where std::exit destroys static objects; the block's
// destructor therefore runs during shutdown and still needs a working store.
TEST_F(SiteAndDataInformationProfile, ABlockDestroyedAtExitStillSavesItsValues)
{
    // The process's own block objects live until exit; their saves must reach the store then.
    EXPECT_EXIT(
        {
            static CSiteAndDataInformation block;
            block.m_investigation.m_project = "saved at exit";
            block.m_job.m_name = "last job";
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The child's memory is gone by now, so these values can only have come through the store's
    // file.
    EXPECT_EQ(Text("Investigation_sProject"), "saved at exit");
    EXPECT_EQ(Text("Job_sName"), "last job");
}

} // namespace

namespace
{

// A copy is a working copy: every field of its source, no location record, nothing read from
// the profile (the store is not even opened) and nothing saved when it goes.
TEST_F(SiteAndDataInformationProfile, ACopyNeitherReadsNorSavesTheProfile)
{
    CLocationInformation location;
    CSiteAndDataInformation source;
    Fill(source);
    source.m_locationInformation = &location;
    // Building the source reads the profile, so the switch to an unused store has to come after
    // it. Reopen only sets the path and does not open the store, which the next line makes sure
    // of.
    Store().Reopen(JoinPath(m_folder, "other.db"));
    ASSERT_FALSE(Store().IsOpen());
    {
        CSiteAndDataInformation copy(source);
        ExpectSame(copy, source);
        EXPECT_EQ(copy.m_locationInformation, nullptr);
        // Changes a field that an ordinary block would save, so a save by the copy's destructor
        // would leave a trace.
        copy.m_job.m_name = "staged";
    }
    // Has to come before the Text call, which reads the store and may itself open it.
    EXPECT_FALSE(Store().IsOpen());
    EXPECT_EQ(Text("Job_sName"), std::nullopt);
}

// A copy assigned from keeps saving as the block it is: a new block saves, a copy does not,
// whatever it was assigned from.
TEST_F(SiteAndDataInformationProfile, AssignmentKeepsWhetherTheBlockSaves)
{
    CSiteAndDataInformation source;
    // The source is an ordinary block and saves when the test ends, after the checks, so it does
    // not disturb them.
    source.m_job.m_name = "from the copy";
    {
        // Locals are destroyed in reverse order: the block goes first and saves "from the block",
        // then the copy. If the copy saved too, it would overwrite that with "from the copy".
        CSiteAndDataInformation copy(source);
        CSiteAndDataInformation block;
        block = copy;
        block.m_job.m_name = "from the block";
    }
    EXPECT_EQ(Text("Job_sName"), "from the block");
    {
        CSiteAndDataInformation copy(source);
        CSiteAndDataInformation block;
        // Assigning from a saving block must not turn the copy into one. The copy is destroyed
        // last here as well, so a wrong save would leave "dropped" in the store.
        copy = block;
        copy.m_job.m_name = "dropped";
        block.m_job.m_name = "kept";
    }
    EXPECT_EQ(Text("Job_sName"), "kept");
}

TEST_F(SiteAndDataInformationProfile, ADroppedBlockSavesNothing)
{
    {
        CSiteAndDataInformation block;
        block.m_investigation.m_client = "read from a refused file";
        // Turns off the save in the destructor. The check below expects no value at all, so even
        // the placeholder must not have been written.
        block.DropWithoutSaving();
    }
    EXPECT_EQ(Text("Investigation_sClient"), std::nullopt);
}

} // namespace

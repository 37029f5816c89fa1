/*
 * Checks a levee record's defaults, the profile values that replace them, and its two stored
 * forms: the archive form through Store and Load, and the file form through WriteFile and
 * ReadFile. Both forms hold four texts followed by four floats and differ in how a text is
 * encoded. They also report damage differently, Load by throwing and ReadFile by returning false,
 * but either way the record must stay as it was.
 */
#include "survey/metadata/LeveeInformation.h"

#include "FreshProfile.h"
#include "platform/Archive.h"
#include "support/ByteBuilder.h"

namespace
{

using LeveeInformation = FreshProfile;

TEST_F(LeveeInformation, DefaultsAndProfileValues)
{
    {
        CLeveeInformation record;
        EXPECT_EQ(record.m_riverName, "小貝川");
        EXPECT_EQ(record.m_riverSide, "左岸");
        EXPECT_EQ(record.m_leveeLocation, "天端(中央)");
        EXPECT_EQ(record.m_prefecture, "茨城県");
        EXPECT_EQ(record.m_distancePostStart, 32000.0f);
        EXPECT_EQ(record.m_distancePostStartOdd, 0.0f);
        EXPECT_EQ(record.m_distancePostEnd, 33000.0f);
        EXPECT_EQ(record.m_distancePostEndOdd, 0.0f);
    }
    // These names carry no record prefix and must match what the record reads letter for letter,
    // including sSidee and fDistancePostStarte; with any other spelling the default would stay and
    // the checks below would fail.
    SetText("sRiverName", "R");
    SetText("sSidee", "S");
    SetText("sLeveeLocation", "L");
    SetText("sPrefecture", "P");
    // The distances are kept as texts and parsed when the record is built. One that does not
    // parse, as for fDistancePostEnd, leaves that field's default of 33000 while its neighbours
    // still take their values.
    SetText("fDistancePostStarte", "1.5");
    SetText("fDistancePostStartOdd", "2.5");
    SetText("fDistancePostEnd", "not a number");
    SetText("fDistancePostEndOdd", "4.25");
    CLeveeInformation record;
    EXPECT_EQ(record.m_riverName, "R");
    EXPECT_EQ(record.m_riverSide, "S");
    EXPECT_EQ(record.m_leveeLocation, "L");
    EXPECT_EQ(record.m_prefecture, "P");
    EXPECT_EQ(record.m_distancePostStart, 1.5f);
    EXPECT_EQ(record.m_distancePostStartOdd, 2.5f);
    EXPECT_EQ(record.m_distancePostEnd, 33000.0f);
    EXPECT_EQ(record.m_distancePostEndOdd, 4.25f);
    // Nothing writes the levee values back.
    EXPECT_EQ(Text("fDistancePostEnd"), "not a number");
}

// Sets all eight stored fields, so the bytes do not depend on defaults or profile. The empty and
// the non-ASCII text cover the string edge cases, and the distinct floats expose a swapped order.
CLeveeInformation Sample()
{
    CLeveeInformation record;
    record.m_riverName = "R";
    record.m_riverSide = "";
    record.m_leveeLocation = "堤";
    record.m_prefecture = "P";
    record.m_distancePostStart = 1.0f;
    record.m_distancePostStartOdd = 2.0f;
    record.m_distancePostEnd = 3.0f;
    record.m_distancePostEndOdd = 4.5f;
    return record;
}

TEST_F(LeveeInformation, StoredFormsMatchTheLayout)
{
    CBinaryWriter archived;
    CArchive ar(archived);
    Sample().Store(ar);
    // The bytes are compared while ar is still open, so what Store writes has to reach the writer
    // without a close or flush.
    EXPECT_EQ(archived.Bytes(), CByteBuilder()
                                    .Archived(u"R")
                                    .Archived(u"")
                                    .Archived(u"堤")
                                    .Archived(u"P")
                                    .F32(1.0f)
                                    .F32(2.0f)
                                    .F32(3.0f)
                                    .F32(4.5f)
                                    .Bytes());
    CBinaryWriter filed;
    Sample().WriteFile(filed);
    EXPECT_EQ(filed.Bytes(), CByteBuilder()
                                 .Counted(u"R")
                                 .Counted(u"")
                                 .Counted(u"堤")
                                 .Counted(u"P")
                                 .F32(1.0f)
                                 .F32(2.0f)
                                 .F32(3.0f)
                                 .F32(4.5f)
                                 .Bytes());

    CLeveeInformation fromArchive;
    CBinaryReader archiveIn(archived.Bytes());
    CArchive load(archiveIn);
    fromArchive.Load(load);
    CLeveeInformation fromFile;
    CBinaryReader fileIn(filed.Bytes());
    ASSERT_TRUE(fromFile.ReadFile(fileIn));
    for (const CLeveeInformation* read : {&fromArchive, &fromFile}) {
        EXPECT_EQ(read->m_riverName, "R");
        EXPECT_EQ(read->m_riverSide, "");
        EXPECT_EQ(read->m_leveeLocation, "堤");
        EXPECT_EQ(read->m_distancePostEndOdd, 4.5f);
    }
}

TEST_F(LeveeInformation, DamagedFormsLeaveTheRecord)
{
    CBinaryWriter archived;
    CArchive ar(archived);
    Sample().Store(ar);
    CBinaryWriter filed;
    Sample().WriteFile(filed);
    // Runs through each proper prefix, from no bytes up to all but the last. Even when only the
    // end of the last float is missing, the texts already read must not show in the record.
    for (size_t cut = 0; cut < archived.Size(); ++cut) {
        CLeveeInformation record;
        CBinaryReader in(archived.Bytes().substr(0, cut));
        CArchive load(in);
        EXPECT_THROW(record.Load(load), CArchiveException);
        // The first and the last stored field stand for the whole record: a Load that assigned
        // fields as it went would already have replaced the river name.
        EXPECT_EQ(record.m_riverName, "小貝川");
        EXPECT_EQ(record.m_distancePostEndOdd, 0.0f);
    }
    for (size_t cut = 0; cut < filed.Size(); ++cut) {
        CLeveeInformation record;
        CBinaryReader in(filed.Bytes().substr(0, cut));
        EXPECT_FALSE(record.ReadFile(in));
        EXPECT_EQ(record.m_riverName, "小貝川");
        EXPECT_EQ(record.m_distancePostEndOdd, 0.0f);
    }
}

} // namespace

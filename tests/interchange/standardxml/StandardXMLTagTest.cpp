/*
 * Checks the element names and language settings that newly built tag tables hold, without reading
 * or writing a document.
 */
#include "interchange/standardxml/StandardXMLTag3D.h"

#include <gtest/gtest.h>

// The base class leaves this one name empty; the derived 3D class gives it its text.
TEST(StandardXMLTag, SectionIndexNameComesOnlyWithThe2010Revision)
{
    CStandardXMLTag base;
    EXPECT_EQ(base.m_survey_section_index, "");
    CStandardXMLTag3D tags;
    EXPECT_EQ(tags.m_survey_section_index, "survey_section_index");
    EXPECT_EQ(tags.GetLanguage(), "ENGLISH");
    EXPECT_EQ(tags.m_languageName, "English");
    EXPECT_EQ(tags.m_languageNumber, 0);
}

// Two members may share a name: m_contour and m_contour2010 both give "contour".
TEST(StandardXMLTag, NamesKeepTheFormatsOwnSpelling)
{
    CStandardXMLTag3D tags;
    const std::pair<const std::string*, const char*> cases[] = {
        {&tags.m_analysys_software, "analysys_software"},
        {&tags.m_distance_post_star, "distance_post_star"},
        {&tags.m_distance_post_star_odd, "distance_post_star_odd"},
        {&tags.m_contour, "contour"},
        {&tags.m_contour2010, "contour"},
        {&tags.m_TRUE, "TRUE"},
        {&tags.m_cube_x_min, "cube_x_min"},
        {&tags.m_polyhedron, "polyhedron"},
        {&tags.m_no_color, "no_color"},
    };
    // The cases point into tags, which therefore has to outlive this loop.
    for (const auto& [member, name] : cases)
        EXPECT_EQ(*member, name);
}

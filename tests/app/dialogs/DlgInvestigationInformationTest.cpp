/*
 * Follows six texts from the information record into the dialog by Preset, through the edits, and
 * out to a second record by StoreInto. The fields are matched by position alone, so the order is
 * part of the contract.
 */
#include "app/dialogs/DlgInvestigationInformation.h"

#include "survey/metadata/InvestigationInformation.h"

#include <gtest/gtest.h>

namespace
{

TEST(DlgInvestigationInformation, SixTextsInTheDialogsOrder)
{
    CInvestigationInformation info;
    // Each field gets a different letter, so two swapped fields cannot pass unnoticed.
    info.m_project = "P", info.m_investigationName = "I", info.m_client = "C";
    info.m_contractor = "K", info.m_application = "U", info.m_site = "S";
    CDlgInvestigationInformation d;
    d.Preset(info);
    EXPECT_EQ(d.texts, (std::array<std::string, 6>{"P", "I", "C", "K", "U", "S"}));
    d.OnInitDialog();
    d.edits = {"p", "i", "", "k", "u", "line 3"};
    std::string problem;
    ASSERT_TRUE(d.Validate(problem)); // any text, empty ones too
    // A fresh record shows that StoreInto writes all six fields by itself, the emptied client
    // included.
    CInvestigationInformation out;
    d.StoreInto(out);
    EXPECT_EQ(out.m_project, "p");
    EXPECT_EQ(out.m_investigationName, "i");
    EXPECT_EQ(out.m_client, "");
    EXPECT_EQ(out.m_contractor, "k");
    EXPECT_EQ(out.m_application, "u");
    EXPECT_EQ(out.m_site, "line 3");
    EXPECT_EQ(CDlgInvestigationInformation::kControls,
              (std::array<int, 6>{1236, 1237, 1238, 1239, 1240, 1241}));
    EXPECT_EQ(d.TemplateId(), 166);
    EXPECT_EQ(d.Caption(), "Investigation information");
}

} // namespace

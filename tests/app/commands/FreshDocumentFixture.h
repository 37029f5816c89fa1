// A document and view of each test's own, for the commands whose tests must not meet what another
// test left in the program's document: made before the test in a working folder of its own with
// the model's records emptied, and gone after it with the hand-over block's name. `repaints`
// counts the redraws the document asked for.
#pragma once

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "app/commands/CommandRegistry.h"
#include "model/ModelTestSupport.h"
#include "platform/SharedMemory.h"
#include "support/ScriptedUserInteraction.h"
#include "support/TestBlockName.h"

#include <gtest/gtest.h>

class FreshDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.m_handOverBlockName = TestBlockName("fresh-view"); // none there
        doc.SetUpdateAllViews([this] { ++repaints; });
        ui.Clear();
    }
    void TearDown() override { CSharedMemory::Unlink(doc.m_pSharedBlock->name); }

    CWorkingFolder folder;
    CFreshRecords records;
    CScriptedUserInteraction ui;
    CVoxtraDoc doc{TestBlockName("fresh-document")};
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    int repaints = 0;
};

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

#include <gtest/gtest.h>

class FreshDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.SetUpdateAllViews([this] { ++repaints; });
        ui.Clear();
    }
    void TearDown() override { CSharedMemory::Unlink(CSharedBlock::kName); }

    CWorkingFolder folder;
    CFreshRecords records;
    CScriptedUserInteraction ui;
    CVoxtraDoc doc;
    CVoxtraView view{doc};
    CommandContext context{doc, view};
    int repaints = 0;
};

// The one document and the one view of the test program, made at first use and never destroyed,
// as the program's are. The tests that use them share them: each sets what it depends on.
#pragma once

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"
#include "platform/SharedMemory.h"
#include "support/TestBlockName.h"

#include <cstdlib>

inline CVoxtraDoc& ProgramDocument()
{
    static CVoxtraDoc* doc = [] {
        // The document lives on, its block goes with the process.
        std::atexit([] { CSharedMemory::Unlink(TestBlockName("program-document")); });
        return new CVoxtraDoc(TestBlockName("program-document"));
    }();
    return *doc;
}

inline CVoxtraView& ProgramView()
{
    static CVoxtraView* view = [] {
        auto* made = new CVoxtraView(ProgramDocument());
        made->m_handOverBlockName = TestBlockName("program-view"); // none there
        return made;
    }();
    return *view;
}

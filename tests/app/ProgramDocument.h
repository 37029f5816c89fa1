// The one document and the one view of the test program, made at first use and never destroyed,
// as the program's are. The tests that use them share them: each sets what it depends on.
#pragma once

#include "app/VoxtraDoc.h"
#include "app/VoxtraView.h"

inline CVoxtraDoc& ProgramDocument()
{
    static CVoxtraDoc* doc = new CVoxtraDoc;
    return *doc;
}

inline CVoxtraView& ProgramView()
{
    static CVoxtraView* view = new CVoxtraView(ProgramDocument());
    return *view;
}

// The process-wide values of the foundation floor as a program starts with them.
#pragma once

#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Language.h"

inline void ResetFoundationState()
{
    g_currentFolder.clear();
    g_sectionName.clear();
    g_kmlImageBaseName.clear();
    g_language = 0;
}

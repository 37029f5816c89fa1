/*
 * Defines the shared texts, which start empty until other code assigns them.
 */
#include "foundation/helpers/Globals.h"

std::string g_currentFolder;
std::string g_sectionName;
std::string g_kmlImageBaseName;

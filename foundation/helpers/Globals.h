// Process-wide texts that live from start-up to exit.
#pragma once

#include <string>

// The current data folder (no trailing separator): default paths, side and trace files. The
// application sets it at start-up.
extern std::string g_currentFolder;
// The name line of the last section file read; the full section-file writer writes it back.
extern std::string g_sectionName;
// Base name of the KML ground overlay's images; the KML export makes it "test" when empty.
extern std::string g_kmlImageBaseName;

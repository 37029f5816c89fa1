// The hand-over of one section to the suite's 2D plotting program Strovik: the flat .geo file
// "Strovik_flat_file_new.geo" in the current data folder, its path in the shared block
// (StrovikBlock.h), and the program started with the fixed arguments, trying the configured
// program, then the four install places, then asking the user where it lies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSharedMemory;
class IProcessLauncher;

inline constexpr const char* kStrovikFlatFileName = "Strovik_flat_file_new.geo";

// The program path as this system installs it: a path under "c:\Program Files" or
// "c:\Program Files (x86)" (any case, either separator) moves to /opt with '/' separators; any
// other path is kept as it is.
std::string ToLocalProgramPath(const std::string& path);
// The four install places, in the order they are tried, in local form.
const std::array<std::string, 4>& StrovikFallbackPaths();
// The folder the user is first shown when asked where the program lies: the first install
// place's folder that exists, else the first one's.
std::string StrovikInstallFolder();
// A regular file this user may run.
bool IsStartableProgram(const std::string& path);
// The program's arguments after argv[0]: the fixed command line split at its blanks.
const std::vector<std::string>& StrovikArguments();
// The data folder that an empty current folder becomes (stands in for "C:\Data").
std::string DefaultDataFolder();

struct CStrovikHandOver {
    std::string& currentFolder; // g_currentFolder: set when empty
    std::string& programPath;   // the document's m_strStrovikPath: the path that started stays
    CSharedMemory& block;       // the document's shared block: created when not mapped
    int32_t documentValue = 1;  // m_nDocumentValue
    IProcessLauncher& launcher;
    // CVoxtraDoc::LocateStrovikProgram: 1 when the user chose a program (and programPath was set).
    std::function<int()> locate;
    std::string blockName; // empty: kStrovikBlockName
};

// Fill step: fills the section buffer and writes the flat file at the path; false when the
// section was refused (it has told the user why), which ends the hand-over.
using StrovikFillStep = std::function<bool(const std::string& flatFilePath)>;

// The hand-over loop; true when the program was started. The caller does not wait for it.
bool HandOverToStrovik(CStrovikHandOver& link, const StrovikFillStep& fill);

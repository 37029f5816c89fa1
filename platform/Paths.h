// Path joining and the suite's fixed folders.
// Suite files may carry Windows paths, so separators are '/' or '\\' wherever a path is split.
// When QUELLION_HOME is set it roots every fixed folder (tests point it at a temporary folder).
#pragma once

#include <string>
#include <string_view>

struct stat;

// folder + separator + name; an empty folder gives the name alone.
std::string JoinPath(std::string_view folder, std::string_view name);

// Position of the last '/' or '\\', or std::string_view::npos.
size_t FindLastSeparator(std::string_view path);

// The user's home, or $QUELLION_HOME when set.
std::string HomeFolder();
// Default data folder of the suite (stands in for "c:\QuellionTemporalData").
std::string TemporalDataFolder();
// Folder of the settings store and the key file.
std::string ConfigFolder();
// Brannock's data folder.
std::string BrannockDataFolder();

// Creates the folder and its parents with mode 0700 when missing; true when it exists afterwards.
bool EnsureFolder(const std::string& folder);

// True when the path names an existing directory owned by the current user.
bool IsOwnDirectory(const std::string& path);

// Readies the folder of the user's private files (the settings store, the key file), which is
// theirs alone: true when it is a directory of the user's that neither group nor others may
// write, after taking away every right of others (mode 0700). A folder others could write, or
// someone else's, is refused and left as it is, since what lies in it may not be the user's.
// `create` first makes a missing folder and its parents.
bool PreparePrivateFolder(const std::string& folder, bool create);

// The ownership rule for what we read back as our own (folders, the key file, shared memory):
// the current user owns it and neither group nor others may write it. `st` is an fstat result.
bool OnlyUserCanWrite(const struct stat& st);

// The folder of the running program's executable (from /proc/self/exe); empty when unknown.
std::string ExecutableFolder();

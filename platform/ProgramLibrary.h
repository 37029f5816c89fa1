// Libraries loaded at run time, only from the running program's own folder: a bare file name is
// joined to ExecutableFolder(), so no search path, current folder or environment variable can
// substitute another library. A library stays loaded for the rest of the process.
#pragma once

#include <string>

// The handle, or nullptr when the name holds a separator or the library cannot be loaded.
void* LoadProgramLibrary(const std::string& fileName);
// The export's address, or nullptr.
void* FindLibraryExport(void* library, const char* name);

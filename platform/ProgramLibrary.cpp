/*
 * Opens a library beside the executable and looks up its exports; a null handle gives null.
 */
#include "platform/ProgramLibrary.h"

#include "platform/Paths.h"

#include <dlfcn.h>

void* LoadProgramLibrary(const std::string& fileName)
{
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName == "." || fileName == "..")
        return nullptr;
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return nullptr;
    // RTLD_NOW makes unresolved functions fail here, not at their first call.
    return dlopen(JoinPath(folder, fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindLibraryExport(void* library, const char* name)
{
    return library == nullptr ? nullptr : dlsym(library, name);
}

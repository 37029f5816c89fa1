#include "platform/ProgramLibrary.h"

#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramLibrary, ExecutableFolderHoldsTheRunningProgram)
{
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::exists(JoinPath(folder, "test_platform")));
}

TEST(ProgramLibrary, OnlyABareFileNameOfTheProgramFolderIsLoaded)
{
    // Each of these names an existing library somewhere, none of them in the program's folder.
    for (const char* name : {"/lib/x86_64-linux-gnu/libc.so.6", "../../../../lib/x86_64-linux-gnu/libc.so.6",
                             "libc.so.6", "", ".", ".."})
        EXPECT_EQ(LoadProgramLibrary(name), nullptr) << name;
    EXPECT_EQ(FindLibraryExport(nullptr, "HttpRequest"), nullptr);
}

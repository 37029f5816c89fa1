// Names for the hand-over blocks of the documents and views that tests make: the test process's
// own, so that no test opens, overwrites or removes the blocks of a Voxtra and its plotting
// program running beside it, nor meets a block that another test program left.
#pragma once

#include <string>
#include <unistd.h>

inline std::string TestBlockName(const std::string& what)
{
    return "/QuellionTest-" + what + "-" + std::to_string(::getpid());
}

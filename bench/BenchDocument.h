// The shared block of the documents that benchmarks make: the benchmark process's own, so that a
// run beside a Voxtra and its plotting program neither overwrites nor leaves their hand-over
// block. It goes with the process.
#pragma once

#include "platform/SharedMemory.h"
#include "support/TestBlockName.h"

#include <cstdlib>
#include <string>

inline const std::string& BenchBlockName()
{
    static const std::string name = [] {
        std::atexit([] { CSharedMemory::Unlink(TestBlockName("bench-document")); });
        return TestBlockName("bench-document");
    }();
    return name;
}

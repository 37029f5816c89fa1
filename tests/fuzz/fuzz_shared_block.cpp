// The "OrvandelData" block parser on arbitrary contents. The input fills, in turn, the block's
// header with the node counts, the site cells with the grid counts, the folder and points, and
// then the node and grid arrays, over a zero block of the full size; the rest stays zero. An
// import either refuses the block (the data set unchanged) or takes it within every capacity.
#include "FuzzHome.h"
#include "model/section/OrvandelData3D.h"
#include "platform/SettingsStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace
{

unsigned char* g_block = nullptr;

// Regions of the block the input reaches, in the order it fills them.
const std::pair<size_t, size_t> kRegions[] = {
    {0, 8168},              // header and node counts
    {42149228, 16016},      // site cells, nodes per column, column count
    {44566444, 2316},       // folder and points
    {24176, 8196096 * 5},   // node arrays
    {42165244, 400200 * 3}, // grid arrays
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty()) {
    }
    void* block =
        mmap(nullptr, kOrvandelBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    g_block = block == MAP_FAILED ? nullptr : static_cast<unsigned char*>(block);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (g_block == nullptr)
        return 0;
    std::vector<std::pair<size_t, size_t>> written;
    size_t used = 0;
    for (const auto& [offset, length] : kRegions) {
        const size_t n = std::min(length, size - used);
        std::memcpy(g_block + offset, data + used, n);
        written.emplace_back(offset, n);
        used += n;
        if (used == size)
            break;
    }

    COrvandelData3D set;
    set.AllocateAll(2000, 2000, 100);
    std::string folder = "/kept";
    const int result = set.ImportSharedBlock(g_block, kOrvandelBlockSize, folder);
    if (result == COrvandelData::kRefused &&
        (set.LineCount() != 0 || set.dimension != 2 || folder != "/kept"))
        std::abort();
    if (set.LineCount() > set.LineCapacity() || set.gridColumnCount > set.ColumnCapacity() ||
        set.flagPoints.size() > 100)
        std::abort();
    set.ScaleValues(1000.0f);

    for (const auto& [offset, n] : written)
        std::memset(g_block + offset, 0, n);
    return 0;
}

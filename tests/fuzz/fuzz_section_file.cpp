// The section text file reader on arbitrary bytes, as 8-bit text or any Unicode form the bytes
// announce. A read either refuses the file with the data set as it was or succeeds; what then
// stands in the data set is written again with the full writer and must read back.
#include "FuzzHome.h"
#include "foundation/helpers/Globals.h"
#include "model/section/OrvandelData3D.h"
#include "platform/SettingsStore.h"
#include "platform/UserInteraction.h"
#include "support/ScriptedUserInteraction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace
{

std::string g_scratch;

} // namespace

// Freed memory is held back 64 MB deep rather than the default 256 MB: still many inputs' worth,
// so a use after free within an input is caught, while the run's resident memory stays within
// its budget (the held-back memory was most of it).
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty()) {
        g_scratch = (std::filesystem::path(folder) / "round_trip.pvs").string();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction ui; // messages are recorded, not shown
    ui.Clear();
    COrvandelData3D section;
    // Small capacities, so that counts beyond them are met often.
    section.AllocateAll(40, 60, 12);
    const int result = section.ReadSectionBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (result == COrvandelData::kRefused) {
        if (section.LineCount() != 0 || section.gridColumnCount != 0 || !g_sectionName.empty())
            std::abort();
        return 0;
    }
    if (result != 0 || g_scratch.empty())
        std::abort();
    if (!section.WriteSectionFile(g_scratch, section.dataType, 0))
        return 0;
    COrvandelData3D back;
    back.AllocateAll(40, 60, 12);
    if (back.ReadSectionFile(g_scratch) != 0 || back.LineCount() != section.LineCount() ||
        back.gridColumnCount != section.gridColumnCount || back.valueColumnCount != section.valueColumnCount)
        std::abort();
    return 0;
}

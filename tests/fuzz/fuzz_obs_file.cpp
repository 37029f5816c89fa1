// The obs file, random topography and 2D text data readers on arbitrary bytes (the first byte
// picks the reader). A refused obs file leaves the record as it was; an accepted one holds only counts
// within the capacities and picks that name stations of its tables.
#include "FuzzHome.h"
#include "model/topography/RandomTopography.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "support/ScriptedUserInteraction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::string g_scratch;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty())
        g_scratch = (std::filesystem::path(folder) / "input.txt").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction ui; // messages are recorded, not shown
    ui.Clear();
    if (size < 1 || g_scratch.empty())
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!WriteFileAtomically(g_scratch, input))
        return 0;
    CTraveltimeData record;
    record.sources = {{1, 2, 3, 0}};
    record.points = {{4, 5, 6, 0}};
    if (data[0] % 3 == 2) {
        std::vector<std::array<float, 3>> points;
        if (Read2DTextData(g_scratch, points) > kMax2DTextPoints)
            std::abort();
    } else if (data[0] % 3 == 0) {
        const int picks = record.ReadObsFile(g_scratch);
        if (picks < 0) {
            if (record.SourceCount() != 1 || record.sources[0].x != 1.0f || record.PickCount() != 0)
                std::abort();
            return 0;
        }
        if (picks != record.PickCount() || record.SourceCount() > CTraveltimeData::kMaxSources ||
            record.ReceiverCount() > CTraveltimeData::kMaxReceivers)
            std::abort();
        for (const CPickRecord& pick : record.picks)
            if (pick.source < 0 || pick.source >= record.SourceCount() || pick.receiver < 0 ||
                pick.receiver >= record.ReceiverCount())
                std::abort();
    } else {
        bool truncated = false;
        const int n = ReadRandomTopography(g_scratch, record, truncated);
        if (n != record.PointCount() || n > CTraveltimeData::kMaxPoints || record.flaggedPointCount != n)
            std::abort();
    }
    return 0;
}

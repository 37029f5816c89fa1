// The traveltime and aft readers on arbitrary bytes: the first byte picks the reader (the .md3
// traveltime block at version 2 or 3, the calculated-time file, the aft file), the rest is the
// input. A refused block leaves the record as it was; an accepted one holds only counts within
// the capacities; no reader goes past its input.
#include "FuzzHome.h"
#include "model/GridModel.h"
#include "model/traveltime/TraveltimeData.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string g_scratch;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = MakeFuzzHome();
    if (!folder.empty()) {
        std::filesystem::current_path(folder); // the comparison file is written to the working folder
        g_scratch = (std::filesystem::path(folder) / "input.bin").string();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction ui; // messages are recorded, not shown
    ui.Clear();
    if (size < 1 || g_scratch.empty())
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
    case 1: {
        CTraveltimeData record;
        record.sources = {{1, 2, 3, 0}};
        CBinaryReader file(input);
        if (!record.ReadFromFile(file, 2 + data[0] % 2)) {
            if (record.SourceCount() != 1 || record.sources[0].x != 1.0f || record.PickCount() != 0)
                std::abort();
        } else if (record.SourceCount() > CTraveltimeData::kMaxSources ||
                   record.ReceiverCount() > CTraveltimeData::kMaxReceivers ||
                   record.PointCount() > CTraveltimeData::kMaxPoints) {
            std::abort();
        }
        break;
    }
    case 2: {
        CTraveltimeData record;
        record.sources.resize(3);
        record.receivers.resize(4);
        record.picks.resize(5);
        for (int n = 0; n < 5; ++n) {
            record.picks[static_cast<size_t>(n)].source = n % 3;
            record.picks[static_cast<size_t>(n)].receiver = n % 4;
        }
        WriteFileAtomically(g_scratch, input);
        if (record.ReadCalculatedTraveltimes(g_scratch, 1) > 12)
            std::abort();
        break;
    }
    default: {
        WriteFileAtomically(g_scratch, input);
        CGridModel model;
        if (model.ReadAftFile(g_scratch) > static_cast<int>(input.size() / 16))
            std::abort();
        break;
    }
    }
    return 0;
}

// The borehole XML import on arbitrary bytes, with a DTD beside the file: it gives samples and
// layers within their capacities, or nothing.
#include "FuzzHome.h"
#include "foundation/helpers/Globals.h"
#include "interchange/borehole/BoringXmlImport.h"
#include "platform/SettingsStore.h"
#include "support/ScriptedUserInteraction.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

std::string g_path;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every input writes trace files; in memory their syncs cost next to nothing.
    const std::string home = MakeFuzzHome();
    if (!home.empty()) {
        g_path = home + "/input.xml";
        g_currentFolder = home;
        if (std::FILE* dtd = std::fopen((home + "/boring.dtd").c_str(), "wb"))
            std::fclose(dtd);
    }
    std::fclose(stdout); // the XML layer's trace lines
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction* ui = new CScriptedUserInteraction();
    ui->Clear();
    if (std::FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CBoringXmlData boring;
    const int n = ImportBoringXml(g_path, boring, 0);
    if (n < 0 || static_cast<size_t>(n) != boring.samples.size() || boring.samples.size() > 1500 ||
        boring.layers.size() > 1500)
        __builtin_trap();
    CLog log;
    ImportLogXml(log, g_path);
    if (log.SampleCount() > CLog::kMaxSamples || log.LayerCount() > CLog::kMaxLayers)
        __builtin_trap();
    return 0;
}

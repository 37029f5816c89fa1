// The flag and borehole-log readers on arbitrary bytes: the raw record, the archive record at
// each version gate, the borehole text file and the handed-over log file. A read either succeeds
// or fails leaving the log exactly as it was; no table grows beyond its capacity.
#include "FuzzHome.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "model/logs/LogDataFile.h"
#include "platform/Archive.h"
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
std::string RawBytes(const CLog& log)
{
    CBinaryWriter out;
    log.WriteRaw(out);
    return out.TakeBytes();
}

void CheckCapacity(const CLog& log)
{
    if (log.SampleCount() > CLog::kMaxSamples || log.LayerCount() > CLog::kMaxLayers)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every input writes trace files; in memory their syncs cost next to nothing.
    const std::string home = MakeFuzzHome();
    if (!home.empty()) {
        g_path = home + "/input.bin";
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CScriptedUserInteraction* ui = new CScriptedUserInteraction();
    static CGridModel* model = new CGridModel();
    ui->Clear();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    CBinaryReader raw(bytes);
    CLog log;
    for (int n = 0; n < 8; ++n) {
        const std::string before = RawBytes(log);
        const size_t at = raw.Position();
        if (!log.ReadRaw(raw, 31)) {
            if (RawBytes(log) != before || raw.Position() != at)
                __builtin_trap();
            break;
        }
        CheckCapacity(log);
    }
    CFlag flag;
    CBinaryReader flags(bytes);
    while (flag.ReadRaw(flags, 27)) {
    }

    for (int version : {12, 13, 14, 15, 16, 24, 25, 31}) {
        CBinaryReader in(bytes);
        CArchive ar(in);
        CLog loaded;
        const std::string before = RawBytes(loaded);
        try {
            loaded.Load(ar, version);
            CheckCapacity(loaded);
        } catch (const CArchiveException&) {
            if (RawBytes(loaded) != before)
                __builtin_trap();
        }
    }

    if (std::FILE* f = std::fopen(g_path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CLog text;
    text.ImportText(g_path);
    CheckCapacity(text);
    ReadLogDataFile(*model, g_path);
    if (model->logs.size() > static_cast<size_t>(CGridModel::kMaxLogs))
        __builtin_trap();
    for (const auto& held : model->logs)
        CheckCapacity(*held);
    return 0;
}

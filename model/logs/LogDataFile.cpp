/*
 * Loads a whole file of borehole logs into memory, decodes it log by log and replaces the model's
 * logs in one step at the end. The new logs gather in a local vector, so every early return leaves
 * the model as it was. A trace of positions and samples is written along the way.
 */
#include "model/logs/LogDataFile.h"

#include "foundation/helpers/Globals.h"
#include "model/GridModel.h"
#include "model/logs/Log.h"
#include "platform/AtomicFile.h"
#include "platform/BinaryStream.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <memory>
#include <vector>

namespace
{

// The raw layout that the handing-over program writes.
constexpr int kRawLayout = 27;

} // namespace

int ReadLogDataFile(CGridModel& model, const std::string& path)
{
    CBinaryReader file;
    int32_t count = 0;
    FileReadResult why{};
    // kMaxLogs logs of kMaxSamples samples and kMaxLayers layers are some megabytes.
    if (!file.LoadFile(path, size_t(64) << 20, &why)) {
        TellFileCannotBeRead(path, why);
        return 0;
    }
    // An unreadable, zero or negative count ends here without a message and before the trace file
    // is opened.
    if (!file.ReadInt32(count) || count <= 0)
        return 0;
    if (count > CGridModel::kMaxLogs) {
        UI().Message(Sprintf("The borehole log file holds %d logs; only the first %d are read.", count,
                             CGridModel::kMaxLogs));
        count = CGridModel::kMaxLogs;
    }

    std::vector<std::unique_ptr<CLog>> logs;
    CTextWriter trace(JoinPath(g_currentFolder, "ImportLogData.txt"));
    for (int32_t n = 0; n < count; ++n) {
        auto log = std::make_unique<CLog>();
        // CLog::ReadRaw ignores its version argument, so kRawLayout does not alter how the record
        // is decoded.
        if (!log->ReadRaw(file, kRawLayout)) {
            UI().Message(Sprintf("The borehole log file \"%s\" is damaged in log %d; no log was read.",
                                 path.c_str(), n + 1));
            // The trace may already hold the logs read before the damaged one.
            return 0;
        }
        if (trace.IsOpen()) {
            trace.Printf("%d %lf %lf %lf\n", n, log->m_x, log->m_y, log->m_elevation);
            for (int k = 0; k < log->SampleCount(); ++k)
                trace.Printf("%d %d %f %f\n", n, k, static_cast<double>(log->m_samples[k].depth),
                             static_cast<double>(log->m_samples[k].value));
        }
        logs.push_back(std::move(log));
    }
    trace.Close();
    // The move destroys the model's previous logs, so pointers or references to them become
    // invalid.
    model.logs = std::move(logs);
    return count;
}

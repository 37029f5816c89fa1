// The borehole log imports: text or XML log files, one log a file, into the model's log slots;
// and the binary log file handed over with a model.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <span>
#include <string>
#include <vector>

std::span<const CommandEntry> BoreholeLogCommands();

// The logs of `paths` appended to the model's while it holds fewer than CGridModel::kMaxLogs;
// a file its reader refuses is named, with why, and skipped. The section data sets leave the
// table only when a log was added. The number added.
int ImportLogFiles(CVoxtraDoc& doc, const std::vector<std::string>& paths, bool xml);

// The binary log file: replaces the model's logs, shows their number and the borehole marks.
// The number of logs read; 0 when the file holds none or cannot be read.
int ImportLogDataFile(CVoxtraDoc& doc, const std::string& path);

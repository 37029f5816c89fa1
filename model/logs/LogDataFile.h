// The binary file of borehole logs that the sibling refraction program hands over with a model:
// an int32 count, then that many log raw records (little-endian).
#pragma once

#include <string>

class CGridModel;

// Replaces the model's logs by the file's and writes the trace "ImportLogData.txt" (position of
// each log, then its samples) in the current data folder. Only the first CGridModel::kMaxLogs
// logs of a longer file are read, with a message. The number of logs read; 0, with the model's
// logs unchanged, when the file cannot be read (the reason told), holds none or a record is
// damaged (with a message).
int ReadLogDataFile(CGridModel& model, const std::string& path);

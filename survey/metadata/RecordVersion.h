// The stream version of the metadata and log records that the writers write; readers take older
// versions through their version gates (the acquisition's further text from 31 on).
#pragma once

inline constexpr int kRecordVersion = 31;

// Median of a handful of cell values, as the median filter takes it.
#pragma once

// Values at or below this are missing and never chosen.
inline constexpr float kMedianMissing = -100000.0f;

// The ((n - 1) / 2 + 1)-th largest value: the median for odd n, the upper middle value for even
// n. n counts every value given, missing ones included; a rank that no valid value reaches, and
// n <= 0, give -100000. Equal values count one by one.
float MedianValue(const float* values, int n);

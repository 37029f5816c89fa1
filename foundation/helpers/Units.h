// Angles and lengths as the whole suite converts them: pi, degrees and radians, seconds of arc,
// and the foot of the unit flag that models and callers carry (1 = feet, anything else metres).
//
// The two foot factors are the ones the suite's files and coordinates were made with and are
// applied as they stand: 3.28084 is not the exact reciprocal of 0.3048.
#pragma once

#include <cstdint>
#include <numbers>

inline constexpr double kPi = std::numbers::pi;                // 3.141592653589793
inline constexpr double kDegreesPerRadian = 180.0 / kPi;       // 57.29577951308232
inline constexpr double kRadiansPerArcSecond = kPi / 648000.0; // 4.84813681109536e-06

inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kFeetPerMetre = 3.28084;

// The unit flag of a model's lengths (a grid model's iUnit) that means feet.
inline constexpr int32_t kUnitFlagFeet = 1;

// The short name of the flag's length unit, as the Option menu ticks it and the texts show it.
constexpr const char* LengthUnitName(int32_t unitFlag)
{
    return unitFlag == kUnitFlagFeet ? "ft" : "m";
}

// degrees / 180 x pi, the rounding the UTM conversions have always had.
constexpr double DegreesToRadians(double degrees)
{
    return degrees / 180.0 * kPi;
}

constexpr double RadiansToDegrees(double radians)
{
    return radians * kDegreesPerRadian;
}

// Metres on the ground per length unit of the flag.
constexpr double MetresPerUnit(int32_t unitFlag)
{
    return unitFlag == kUnitFlagFeet ? kMetresPerFoot : 1.0;
}

// The reference projections of tests/fixtures/reference_conversions.txt (made by PROJ's cs2cs
// through make_reference_conversions.sh), read once per test program.
#pragma once

#include "platform/Format.h"
#include "platform/TextFile.h"

#include <cmath>
#include <string>
#include <vector>

struct ReferenceConversion {
    std::string kind; // "utm", "jpr" or "bessel"
    int zone = 0;
    double latitude = 0;  // degrees
    double longitude = 0; // degrees
    double east = 0;      // UTM easting; for "jpr" and "bessel" plane X (north)
    double north = 0;     // UTM northing in the northern form; for "jpr" and "bessel" plane Y (east)
};

inline const std::vector<ReferenceConversion>& ReferenceConversions()
{
    static const std::vector<ReferenceConversion> rows = [] {
        std::vector<ReferenceConversion> out;
        CLineReader reader;
        if (!reader.Open(std::string(QUELLION_FIXTURES) + "/reference_conversions.txt", TextDecoding::Raw))
            return out;
        std::string line;
        while (reader.ReadLine(line)) {
            if (line.empty() || line[0] == '#')
                continue;
            char kind[16] = {};
            ReferenceConversion r;
            if (Sscanf(line, "%15s %d %lf %lf %lf %lf", kind, &r.zone, &r.latitude, &r.longitude, &r.east,
                       &r.north) == 6) {
                r.kind = kind;
                out.push_back(r);
            }
        }
        return out;
    }();
    return rows;
}

inline std::vector<ReferenceConversion> ReferenceConversionsOf(const std::string& kind)
{
    std::vector<ReferenceConversion> out;
    for (const ReferenceConversion& r : ReferenceConversions())
        if (r.kind == kind)
            out.push_back(r);
    return out;
}

// Ground distance of two nearby positions (degrees), in metres.
inline double GroundDistance(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double metresPerDegree = 6378137.0 * 3.141592653589793 / 180.0;
    const double dn = (latitude1 - latitude2) * metresPerDegree;
    const double de =
        (longitude1 - longitude2) * metresPerDegree * std::cos(latitude1 * 3.141592653589793 / 180.0);
    return std::sqrt(dn * dn + de * de);
}

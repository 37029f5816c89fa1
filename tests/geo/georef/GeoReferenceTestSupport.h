// Georeferences built apart from the code under test: a model of given size, placed with its
// bottom-left corner at a latitude/longitude and turned by an angle on the UTM plane of that
// corner's zone, its corner latitudes and longitudes taken back through the transverse Mercator
// inverse.
#pragma once

#include "foundation/helpers/Globals.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/TransverseMercator.h"
#include "geo/georef/GeoReference.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

struct PlacedModel {
    double latitude = 0; // bottom-left corner
    double longitude = 0;
    double angle = 0;  // degrees
    double width = 0;  // metres on the ground along the model's X
    double height = 0; // metres along the model's Y
    int zone = 0;
    double originEasting = 0;
    double originNorthing = 0;

    PlacedModel(double lat, double lon, double angleDegrees, double w, double h)
        : latitude(lat), longitude(lon), angle(angleDegrees), width(w), height(h)
    {
        CGeoTools(0).LatLonToUtm(lon, lat, originEasting, originNorthing, zone);
        // Northings south of the equator as signed distances, which the inverse below takes.
        if (lat < 0.0 && originNorthing > 0.0)
            originNorthing -= 10000000.0;
    }

    // UTM position of the ground point `dx`, `dy` metres from the bottom-left corner in the
    // model's own axes.
    void Ground(double dx, double dy, double& easting, double& northing) const
    {
        const double a = angle * 3.141592653589793 / 180.0;
        easting = originEasting + dx * std::cos(a) - dy * std::sin(a);
        northing = originNorthing + dx * std::sin(a) + dy * std::cos(a);
    }
    void GroundLatLon(double dx, double dy, double& lat, double& lon) const
    {
        double e = 0, n = 0;
        Ground(dx, dy, e, n);
        double phi = 0, lambda = 0;
        TransverseMercatorToGeographic((e - 500000.0) / 0.9996, n / 0.9996, UtmCentralMeridian(zone), phi,
                                       lambda);
        lat = phi * 180.0 / 3.141592653589793;
        lon = lambda * 180.0 / 3.141592653589793;
    }

    std::unique_ptr<CGeoReference> Make() const
    {
        auto geo = std::make_unique<CGeoReference>();
        geo->EnsureCornerPoints();
        const double dx[4] = {0, width, 0, width};
        const double dy[4] = {0, 0, height, height};
        for (int c = 0; c < 4; ++c)
            GroundLatLon(dx[c], dy[c], geo->corners[c]->latitude, geo->corners[c]->longitude);
        // The bottom-left corner exactly where it was asked for, not as the inverse gives it back.
        geo->corners[0]->latitude = latitude;
        geo->corners[0]->longitude = longitude;
        return geo;
    }
};

// Runs each test in a fresh working folder that is also the current data folder, so trace files
// land where the test can read them.
class GeoFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() /
                   ("georef-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        std::filesystem::current_path(m_folder);
        m_previousFolder = g_currentFolder;
        g_currentFolder = m_folder.string();
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_previous);
        g_currentFolder = m_previousFolder;
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string InFolder(const std::string& name) const { return (m_folder / name).string(); }

    std::filesystem::path m_folder;

private:
    std::filesystem::path m_previous;
    std::string m_previousFolder;
};

class GeoReferenceTest : public GeoFolderTest
{
};

inline std::vector<std::string> ReadLines(const std::string& path)
{
    CLineReader reader;
    std::vector<std::string> lines;
    if (!reader.Open(path, TextDecoding::Raw))
        return lines;
    std::string line;
    while (reader.ReadLine(line))
        lines.push_back(line);
    return lines;
}

// Difference of two directions in degrees, folded into -180..180.

inline double AngleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

// The record and block sample: corners, source grid and cell sizes in values that print exactly.
inline std::unique_ptr<CGeoReference> RecordSample()
{
    auto geo = std::make_unique<CGeoReference>();
    geo->EnsureCornerPoints();
    for (int c = 0; c < 4; ++c) {
        geo->corners[c]->latitude = 35.0 + 0.125 * c;
        geo->corners[c]->longitude = 139.0 - 0.25 * c;
    }
    geo->NX = 7;
    geo->NY = 9;
    geo->originX = 10.25;
    geo->originY = -20.5;
    geo->cellSizeX = 2.5f;
    geo->cellSizeY = 1.25f;
    return geo;
}

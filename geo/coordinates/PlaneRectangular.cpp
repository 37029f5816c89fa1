#include "geo/coordinates/PlaneRectangular.h"

#include "foundation/helpers/Units.h"
#include "geo/coordinates/GeoTools.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{

constexpr double kA = 6378137.0;
constexpr double kB = 6356752.314245;
constexpr double kE2 = (kA * kA - kB * kB) / (kA * kA);
constexpr double kSecondE2 = (kA * kA - kB * kB) / (kB * kB);
constexpr double kTwiceA = 12756274.0;
constexpr double kScale = 0.9999;
constexpr double kFootpointTolerance = 1e-10;

// Bessel ellipsoid, zone IX.
constexpr double kBesselSecondE2 = 0.006719218798677;
constexpr double kBesselPolarRadius = 6398786.8480726145; // a sqrt(1 + e'^2)
constexpr double kBesselArcFactor = 6334832.0325206015;   // a (1 - e^2)

struct ZoneOrigin {
    int32_t latitude;
    int32_t longitudeDegrees;
    int32_t longitudeMinutes;
};

constexpr ZoneOrigin kZones[kPlaneRectangularZones] = {
    {33, 129, 30}, {33, 131, 0},  {36, 132, 10}, {33, 133, 30}, {36, 134, 20}, {36, 136, 0},  {36, 137, 10},
    {36, 138, 30}, {36, 139, 50}, {40, 140, 50}, {44, 140, 15}, {44, 142, 15}, {44, 144, 15}, {26, 142, 0},
    {26, 127, 30}, {26, 124, 0},  {26, 131, 0},  {20, 136, 0},  {26, 154, 0},
};

// Coefficients of the meridian arc series in powers of e^2.
struct ArcCoefficients {
    double A, B, C, D, E, F, G, H, I;
};

constexpr ArcCoefficients MakeArcCoefficients()
{
    const double e2 = kE2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e6 * e2;
    const double e10 = e8 * e2;
    const double e12 = e10 * e2;
    const double e14 = e12 * e2;
    const double e16 = e14 * e2;
    ArcCoefficients k{};
    k.A = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 +
          43659.0 / 65536.0 * e10 + 693693.0 / 1048576.0 * e12 + 2760615.0 / 4194304.0 * e14 +
          703956825.0 / 1073741824.0 * e16;
    k.B = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 +
          72765.0 / 65536.0 * e10 + 297297.0 / 262144.0 * e12 + 19324305.0 / 16777216.0 * e14 +
          78217425.0 / 67108864.0 * e16;
    k.C = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 + 10395.0 / 16384.0 * e10 +
          1486485.0 / 2097152.0 * e12 + 6441435.0 / 8388608.0 * e14 + 109504395.0 / 134217728.0 * e16;
    k.D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10 + 165165.0 / 524288.0 * e12 +
          6441435.0 / 16777216.0 * e14 + 29864835.0 / 67108864.0 * e16;
    k.E = 315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10 + 99099.0 / 1048576.0 * e12 +
          585585.0 / 4194304.0 * e14 + 49774725.0 / 268435456.0 * e16;
    k.F = 693.0 / 131072.0 * e10 + 9009.0 / 524288.0 * e12 + 585585.0 / 16777216.0 * e14 +
          3828825.0 / 67108864.0 * e16;
    k.G = 3003.0 / 2097152.0 * e12 + 45045.0 / 8388608.0 * e14 + 1640925.0 / 134217728.0 * e16;
    k.H = 6435.0 / 16777216.0 * e14 + 109395.0 / 67108864.0 * e16;
    k.I = 109395.0 / 1073741824.0 * e16;
    return k;
}

constexpr ArcCoefficients kArc = MakeArcCoefficients();

bool IsZone(int zone)
{
    return zone >= 1 && zone <= kPlaneRectangularZones;
}

// Trace lines of one thread, handed to stdout in large pieces so that tracing costs little
// beside the conversion itself.
class CTraceBuffer
{
public:
    ~CTraceBuffer() { Flush(); }
    CTraceBuffer& operator<<(std::string_view text)
    {
        m_text += text;
        return *this;
    }
    CTraceBuffer& operator<<(int value)
    {
        char digits[16];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        m_text.append(digits, end);
        return *this;
    }
    // "%.<precision>f" in the C locale. Values of the size the conversions trace take a fixed-point
    // path several times faster than general double formatting, whose cost would otherwise be
    // most of a traced conversion's; its last digit may differ from printf's on a near tie.
    template <int Precision = 6> CTraceBuffer& Fixed(double value)
    {
        static_assert(Precision >= 1 && Precision <= 12);
        constexpr uint64_t unit = [] {
            uint64_t u = 1;
            for (int i = 0; i < Precision; ++i)
                u *= 10;
            return u;
        }();
        char digits[512];
        char* end = digits;
        const double magnitude = std::fabs(value) * static_cast<double>(unit);
        if (magnitude < 9e18) {
            const auto scaled = static_cast<uint64_t>(std::llround(magnitude));
            if (value < 0.0)
                *end++ = '-';
            end = std::to_chars(end, digits + sizeof digits, scaled / unit).ptr;
            *end++ = '.';
            // The leading 1 of (fraction + unit) keeps the zeros after the point.
            char fraction[24];
            char* f = std::to_chars(fraction, fraction + sizeof fraction, scaled % unit + unit).ptr;
            end = std::copy(fraction + 1, f, end);
        } else {
            auto [e, ec] =
                std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, Precision);
            if (ec != std::errc())
                return *this << "overflow";
            end = e;
        }
        m_text.append(digits, end);
        return *this;
    }

    void EndLine()
    {
        m_text += '\n';
        if (m_text.size() >= kFlushSize)
            Flush();
    }
    void Flush()
    {
        if (!m_text.empty())
            std::fwrite(m_text.data(), 1, m_text.size(), stdout);
        m_text.clear();
    }

private:
    static constexpr size_t kFlushSize = 64 * 1024;
    std::string m_text;
};

CTraceBuffer& Trace()
{
    thread_local CTraceBuffer buffer;
    return buffer;
}

} // namespace

void FlushPlaneRectangularTrace()
{
    Trace().Flush();
}

CPlaneRectangular::CPlaneRectangular()
{
    for (int i = 0; i < kPlaneRectangularZones; ++i) {
        m_latitudeDegrees[i] = kZones[i].latitude;
        m_longitudeDegrees[i] = kZones[i].longitudeDegrees;
        m_longitudeMinutes[i] = kZones[i].longitudeMinutes;
        m_originLatitude[i] = m_latitudeDegrees[i];
        m_originLongitude[i] = m_longitudeDegrees[i] + m_longitudeMinutes[i] / 60.0;
    }
}

bool CPlaneRectangular::GetZoneOrigin(int zone, double& latitude, double& longitude) const
{
    if (!IsZone(zone))
        return false;
    latitude = DegreesToRadians(m_originLatitude[zone - 1]);
    longitude = DegreesToRadians(m_originLongitude[zone - 1]);
    return true;
}

double CPlaneRectangular::MeridianArc(double phi) const
{
    return kA * (1.0 - kE2) *
           (kArc.A * phi - kArc.B / 2.0 * std::sin(2.0 * phi) + kArc.C / 4.0 * std::sin(4.0 * phi) -
            kArc.D / 6.0 * std::sin(6.0 * phi) + kArc.E / 8.0 * std::sin(8.0 * phi) -
            kArc.F / 10.0 * std::sin(10.0 * phi) + kArc.G / 12.0 * std::sin(12.0 * phi) -
            kArc.H / 14.0 * std::sin(14.0 * phi) + kArc.I / 16.0 * std::sin(16.0 * phi));
}

int CPlaneRectangular::LatLonToXY(int zone, double latitude, double longitude, double& x, double& y) const
{
    double phi0 = 0.0, lambda0 = 0.0;
    if (!GetZoneOrigin(zone, phi0, lambda0))
        return 0;
    const double phi = DegreesToRadians(latitude);
    const double lambda = DegreesToRadians(longitude);

    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double W = std::sqrt(1.0 - kE2 * s * s);
    const double N = kA / W;
    const double t = std::tan(phi);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = kSecondE2 * c * c;
    const double eta4 = eta2 * eta2;
    const double l = lambda - lambda0;

    const double l2 = l * l;
    const double l3 = l2 * l;
    const double l4 = l3 * l;
    const double l5 = l4 * l;
    const double l6 = l5 * l;
    const double l7 = l6 * l;
    const double l8 = l7 * l;
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double c4 = c3 * c;
    const double c5 = c4 * c;
    const double c6 = c5 * c;
    const double c7 = c6 * c;
    const double c8 = c7 * c;

    const double S = MeridianArc(phi);
    const double S0 = MeridianArc(phi0);
    x = kScale *
        (S - S0 + N * t * c2 / 2.0 * l2 + N * t * c4 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0 * l4 +
         N * t * c6 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0 * l6 +
         N * t * c8 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0 * l8);
    y = kScale * (N * c * l + N * c3 * (1.0 - t2 + eta2) / 6.0 * l3 +
                  N * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 * l5 +
                  N * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0 * l7);

    CTraceBuffer& trace = Trace();
    trace << "LatLonToXY zone " << zone << " S0 ";
    trace.Fixed(S0) << " S ";
    trace.Fixed(S) << " N ";
    trace.Fixed(N).EndLine();
    return 1;
}

int CPlaneRectangular::XYToLatLon(int zone, double x, double y, double& latitude, double& longitude) const
{
    double phi0 = 0.0, lambda0 = 0.0;
    if (!GetZoneOrigin(zone, phi0, lambda0))
        return 0;
    const double M = MeridianArc(phi0) + x / kScale;
    const double yy = y / kScale;

    CTraceBuffer& trace = Trace();
    trace << "XYToLatLon zone " << zone << " M ";
    trace.Fixed(M).EndLine();

    // Halley's iteration on S(phi1) = M. The round limit and the finiteness test only matter for
    // input far outside any zone or not finite, where the change would never fall below the
    // tolerance.
    double phi1 = phi0;
    for (int round = 1; round <= kMaxFootpointRounds; ++round) {
        const double S = MeridianArc(phi1);
        const double s = std::sin(phi1);
        const double W = std::sqrt(1.0 - kE2 * s * s);
        const double next = phi1 + 2.0 * (S - M) * W * W * W /
                                       (3.0 * kE2 * (S - M) * s * std::cos(phi1) * W - kTwiceA * (1.0 - kE2));
        const double change = std::fabs(next - phi1);
        phi1 = next;
        trace << "round " << round << " phi1 ";
        trace.Fixed<12>(phi1).EndLine();
        if (!std::isfinite(phi1) || change < kFootpointTolerance)
            break;
    }

    const double c = std::cos(phi1);
    const double s = std::sin(phi1);
    const double t = std::tan(phi1);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = kSecondE2 * c * c;
    const double eta4 = eta2 * eta2;
    const double N = kA / std::sqrt(1.0 - kE2 * s * s);
    const double N2 = N * N;
    const double N3 = N2 * N;
    const double N4 = N3 * N;
    const double N5 = N4 * N;
    const double N6 = N5 * N;
    const double N7 = N6 * N;
    const double N8 = N7 * N;
    const double y2 = yy * yy;
    const double y3 = y2 * yy;
    const double y4 = y3 * yy;
    const double y5 = y4 * yy;
    const double y6 = y5 * yy;
    const double y7 = y6 * yy;
    const double y8 = y7 * yy;

    const double phi =
        phi1 - (1.0 + eta2) * t * y2 / (2.0 * N2) +
        t * (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4) * y4 /
            (24.0 * N4) -
        t * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * eta2 - 162.0 * t2 * eta2 - 45.0 * t4 * eta2) * y6 /
            (720.0 * N6) +
        t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * y8 / (40320.0 * N8);
    const double lambda =
        lambda0 + yy / (N * c) - (1.0 + 2.0 * t2 + eta2) * y3 / (6.0 * N3 * c) +
        (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * y5 / (120.0 * N5 * c) -
        (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * y7 / (5040.0 * N7 * c);
    latitude = RadiansToDegrees(phi);
    longitude = RadiansToDegrees(lambda);

    trace << "N ";
    trace.Fixed(N).EndLine();
    return 1;
}

int CPlaneRectangular::LatLonToXYNearestZone(double latitude, double longitude, int& zone, double& x,
                                             double& y) const
{
    // The same distances as CGeoTools::UtmDistance from the point to each origin, with the point
    // projected once and the origins' fixed projections made once per process.
    struct ProjectedOrigin {
        int zone;
        double easting, northing;
    };
    static const std::array<ProjectedOrigin, kPlaneRectangularZones> origins = [] {
        const CPlaneRectangular table;
        const CGeoTools utm(0);
        std::array<ProjectedOrigin, kPlaneRectangularZones> out{};
        for (int i = 0; i < kPlaneRectangularZones; ++i)
            utm.LatLonToUtm(table.m_originLongitude[i], table.m_originLatitude[i], out[i].easting,
                            out[i].northing, out[i].zone);
        return out;
    }();

    const CGeoTools utm(0);
    double easting = 0.0, northing = 0.0;
    int pointZone = 0;
    utm.LatLonToUtm(longitude, latitude, easting, northing, pointZone);

    int best = 0;
    double bestDistance = 0.0;
    for (int i = 0; i < kPlaneRectangularZones; ++i) {
        if (origins[i].zone != pointZone)
            continue;
        const double de = easting - origins[i].easting;
        const double dn = northing - origins[i].northing;
        const double distance = std::sqrt(de * de + dn * dn);
        if (best == 0 || distance < bestDistance) {
            best = i + 1;
            bestDistance = distance;
        }
    }
    zone = best;
    return LatLonToXY(best, latitude, longitude, x, y);
}

void CPlaneRectangular::LatLonToXYBessel(double latitude, double longitude, double& x, double& y) const
{
    const int i = 9 - 1;
    const double phi0 = (m_latitudeDegrees[i] * 3600.0) * kRadiansPerArcSecond;
    const double lambda0 =
        (m_longitudeDegrees[i] * 3600.0 + m_longitudeMinutes[i] * 60.0) * kRadiansPerArcSecond;
    const double phi = latitude;
    const double c = std::cos(phi);
    const double eta2 = kBesselSecondE2 * c * c;
    const double eta4 = eta2 * eta2;
    const double V = std::sqrt(1.0 + eta2);
    const double N = kBesselPolarRadius / V;
    const double t = std::tan(phi);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double l = longitude - lambda0;

    const double l2 = l * l;
    const double l3 = l2 * l;
    const double l4 = l3 * l;
    const double l5 = l4 * l;
    const double l6 = l5 * l;
    const double l7 = l6 * l;
    const double l8 = l7 * l;
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double c4 = c3 * c;
    const double c5 = c4 * c;
    const double c6 = c5 * c;
    const double c7 = c6 * c;
    const double c8 = c7 * c;

    const double arc = kBesselArcFactor * (1.005037306048555 * (phi - phi0) -
                                           0.00252392462015 * (std::sin(2.0 * phi) - std::sin(2.0 * phi0)) +
                                           2.64094670775e-06 * (std::sin(4.0 * phi) - std::sin(4.0 * phi0)) -
                                           3.438887e-09 * (std::sin(6.0 * phi) - std::sin(6.0 * phi0)) +
                                           4.856625e-12 * (std::sin(8.0 * phi) - std::sin(8.0 * phi0)) -
                                           7e-15 * (std::sin(10.0 * phi) - std::sin(10.0 * phi0)));
    x = kScale *
        (arc + N * t * c2 / 2.0 * l2 + N * t * c4 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0 * l4 +
         N * t * c6 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0 * l6 +
         N * t * c8 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0 * l8);
    y = kScale * (N * c * l + N * c3 * (1.0 - t2 + eta2) / 6.0 * l3 +
                  N * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 * l5 +
                  N * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0 * l7);
}

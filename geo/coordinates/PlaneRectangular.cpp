/*
 * Converts between degrees and the 19 Japanese plane-rectangular zones, where x runs north and y
 * east from each zone's origin. Both directions look up the origin, build a transverse Mercator
 * form from it and leave the projection to the shared functions; the inverse first iterates for
 * the footpoint latitude. The nearest-zone call picks a zone by UTM distance and then projects as
 * usual. Trace lines, when wanted, collect in a buffer per thread and reach stdout when it fills,
 * is flushed or its thread ends.
 */
#include "geo/coordinates/PlaneRectangular.h"

#include "foundation/helpers/Units.h"
#include "geo/coordinates/GeoTools.h"
#include "geo/coordinates/TransverseMercator.h"
#include "platform/StdoutTrace.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace
{

constexpr double kScale = 0.9999;
// In radians; 1e-10 is about 0.6 mm along the meridian.
constexpr double kFootpointTolerance = 1e-10;

struct ZoneOrigin {
    int32_t latitude;
    int32_t longitudeDegrees;
    int32_t longitudeMinutes;
};

// The position is the zone number less one, so the order must not change: zone 9 is entry 8,
// latitude 36 and longitude 139 degrees 50 minutes.
constexpr ZoneOrigin kZones[kPlaneRectangularZones] = {
    {33, 129, 30}, {33, 131, 0},  {36, 132, 10}, {33, 133, 30}, {36, 134, 20}, {36, 136, 0},  {36, 137, 10},
    {36, 138, 30}, {36, 139, 50}, {40, 140, 50}, {44, 140, 15}, {44, 142, 15}, {44, 144, 15}, {26, 142, 0},
    {26, 127, 30}, {26, 124, 0},  {26, 131, 0},  {20, 136, 0},  {26, 154, 0},
};

// WGS84 with b = 6356752.314245 m and the meridian arc series in powers of e^2 to e^16.
constexpr CEllipsoid MakePlaneRectangularEllipsoid()
{
    constexpr double a = 6378137.0;
    constexpr double b = 6356752.314245;
    constexpr double e2 = (a * a - b * b) / (a * a);
    constexpr double e4 = e2 * e2;
    constexpr double e6 = e4 * e2;
    constexpr double e8 = e6 * e2;
    constexpr double e10 = e8 * e2;
    constexpr double e12 = e10 * e2;
    constexpr double e14 = e12 * e2;
    constexpr double e16 = e14 * e2;
    constexpr double A = 1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 +
                         11025.0 / 16384.0 * e8 + 43659.0 / 65536.0 * e10 + 693693.0 / 1048576.0 * e12 +
                         2760615.0 / 4194304.0 * e14 + 703956825.0 / 1073741824.0 * e16;
    constexpr double B = 3.0 / 4.0 * e2 + 15.0 / 16.0 * e4 + 525.0 / 512.0 * e6 + 2205.0 / 2048.0 * e8 +
                         72765.0 / 65536.0 * e10 + 297297.0 / 262144.0 * e12 + 19324305.0 / 16777216.0 * e14 +
                         78217425.0 / 67108864.0 * e16;
    constexpr double C = 15.0 / 64.0 * e4 + 105.0 / 256.0 * e6 + 2205.0 / 4096.0 * e8 +
                         10395.0 / 16384.0 * e10 + 1486485.0 / 2097152.0 * e12 + 6441435.0 / 8388608.0 * e14 +
                         109504395.0 / 134217728.0 * e16;
    constexpr double D = 35.0 / 512.0 * e6 + 315.0 / 2048.0 * e8 + 31185.0 / 131072.0 * e10 +
                         165165.0 / 524288.0 * e12 + 6441435.0 / 16777216.0 * e14 +
                         29864835.0 / 67108864.0 * e16;
    constexpr double E = 315.0 / 16384.0 * e8 + 3465.0 / 65536.0 * e10 + 99099.0 / 1048576.0 * e12 +
                         585585.0 / 4194304.0 * e14 + 49774725.0 / 268435456.0 * e16;
    constexpr double F = 693.0 / 131072.0 * e10 + 9009.0 / 524288.0 * e12 + 585585.0 / 16777216.0 * e14 +
                         3828825.0 / 67108864.0 * e16;
    constexpr double G = 3003.0 / 2097152.0 * e12 + 45045.0 / 8388608.0 * e14 + 1640925.0 / 134217728.0 * e16;
    constexpr double H = 6435.0 / 16777216.0 * e14 + 109395.0 / 67108864.0 * e16;
    constexpr double I = 109395.0 / 1073741824.0 * e16;
    CEllipsoid e;
    e.semiMajorAxis = a;
    e.e2 = e2;
    e.secondE2 = (a * a - b * b) / (b * b);
    e.polarRadius = a * a / b;
    e.arcFactor = a * (1.0 - e2);
    // Integrating the cosine series term by term turns cos 2phi into sin 2phi / 2, cos 4phi into
    // sin 4phi / 4 and so on, hence the divisors 2 to 16. The signs alternate.
    e.arc = {A, -(B / 2.0), C / 4.0, -(D / 6.0), E / 8.0, -(F / 10.0), G / 12.0, -(H / 14.0), I / 16.0};
    // Counts the sine terms only, one less than the coefficients: nine entries here give 8, the
    // six of Bessel's ellipsoid give 5.
    e.arcTerms = 8;
    return e;
}

// Bessel's ellipsoid for zone IX: a = 6377397.155 m and e'^2 = 0.006719218798677 with the
// derived literals a sqrt(1 + e'^2) and a (1 - e^2) and the arc coefficients as published.
constexpr CEllipsoid MakeBesselEllipsoid()
{
    constexpr double secondE2 = 0.006719218798677;
    CEllipsoid e;
    e.semiMajorAxis = 6377397.155;
    // Follows from e'^2 = e^2 / (1 - e^2) and gives about 0.00667437.
    e.e2 = secondE2 / (1.0 + secondE2);
    e.secondE2 = secondE2;
    e.polarRadius = 6398786.8480726145;
    e.arcFactor = 6334832.0325206015;
    e.arc = {1.005037306048555, -0.00252392462015, 2.64094670775e-06, -3.438887e-09, 4.856625e-12, -7e-15};
    e.arcTerms = 5;
    return e;
}

// Built at compile time and alive for the whole run, so the forms can hold plain pointers to them.
constexpr CEllipsoid kPlaneEllipsoid = MakePlaneRectangularEllipsoid();
constexpr CEllipsoid kBesselEllipsoid = MakeBesselEllipsoid();

// Guards each zone - 1 index below. Zone 0, the nearest-zone answer for "none", fails here too.
bool IsZone(int zone)
{
    return zone >= 1 && zone <= kPlaneRectangularZones;
}

// Trace lines of one thread, handed to stdout in large pieces so that tracing costs little
// beside the conversion itself.
class CTraceBuffer
{
public:
    // The buffer is thread_local, so this runs when its thread ends and writes out what is left.
    ~CTraceBuffer() { Flush(); }
    CTraceBuffer& operator<<(std::string_view text)
    {
        m_text += text;
        return *this;
    }
    CTraceBuffer& operator<<(int value)
    {
        // A 32-bit int needs at most 11 characters, sign included, so the error code can be
        // ignored.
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
        // 10 to the power Precision, worked out at compile time: 1000000 for 6 places.
        constexpr uint64_t unit = [] {
            uint64_t u = 1;
            for (int i = 0; i < Precision; ++i)
                u *= 10;
            return u;
        }();
        // The largest double has 309 digits before the point; with sign, point and 12 places that
        // makes 323 characters.
        char digits[512];
        char* end = digits;
        const double magnitude = std::fabs(value) * static_cast<double>(unit);
        // Keeps the rounded value within long long, whose limit is about 9.22e18; with 6 places
        // that allows values up to 9e12. NaN fails the comparison and infinity exceeds it, so both
        // take the general path.
        if (magnitude < 9e18) {
            // Example with 6 places: -3.05 scales to 3050000. The quotient 3 goes before the
            // point; the remainder 50000 plus the unit is 1050000, and dropping its first digit
            // leaves "050000", so the text is "-3.050000".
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
        // Tested only at a line's end, so a piece written from here ends with a whole line. The
        // text may pass the limit by part of a line.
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

// One buffer per thread lets conversions run in parallel without a lock, but lines of different
// threads reach stdout in pieces, not in the order they were made.
CTraceBuffer& Trace()
{
    thread_local CTraceBuffer buffer;
    return buffer;
}

// The thread's buffer when trace lines are wanted, else none: untraced conversions format nothing.
CTraceBuffer* WantedTrace()
{
    return StdoutTraceWanted() ? &Trace() : nullptr;
}

} // namespace

// Writes the calling thread's lines only; those of other threads wait until their own buffer
// fills, is flushed or ends with its thread.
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
        // The decimal form serves the WGS84 conversions: zone 9 becomes 139 + 50 / 60 = 139.8333.
        // The whole degrees and minutes are kept as well because the Bessel conversion starts from
        // them.
        m_originLongitude[i] = m_longitudeDegrees[i] + m_longitudeMinutes[i] / 60.0;
    }
}

bool CPlaneRectangular::GetZoneOrigin(int zone, double& latitude, double& longitude) const
{
    if (!IsZone(zone))
        return false;
    // The table is in degrees, the results are in radians as the projection takes them. For a bad
    // zone both outputs stay as they were.
    latitude = DegreesToRadians(m_originLatitude[zone - 1]);
    longitude = DegreesToRadians(m_originLongitude[zone - 1]);
    return true;
}

double CPlaneRectangular::MeridianArc(double phi) const
{
    return kPlaneEllipsoid.MeridianArc(phi);
}

// Returns 1 when the zone exists, else 0 with x and y untouched. Latitude and longitude are in
// degrees.
int CPlaneRectangular::LatLonToXY(int zone, double latitude, double longitude, double& x, double& y) const
{
    double phi0 = 0.0, lambda0 = 0.0;
    if (!GetZoneOrigin(zone, phi0, lambda0))
        return 0;
    // The arc from the equator to the origin's latitude is the form's origin arc, so x counts from
    // the origin and not from the equator. With no false easting, y is negative west of the
    // origin.
    const CTransverseMercatorForm form{&kPlaneEllipsoid, kScale, 0.0, lambda0, MeridianArc(phi0)};
    CTransverseMercatorTerms terms;
    // The projection gives easting before northing, so y is passed ahead of x.
    TransverseMercatorForward(form, DegreesToRadians(latitude), DegreesToRadians(longitude), y, x, &terms);

    if (CTraceBuffer* trace = WantedTrace()) {
        *trace << "LatLonToXY zone " << zone << " S0 ";
        trace->Fixed(form.originArc) << " S ";
        trace->Fixed(terms.arc) << " N ";
        trace->Fixed(terms.radius).EndLine();
    }
    return 1;
}

// Inverse of LatLonToXY for the same zone. The return value tells only whether the zone exists,
// not whether the iteration settled.
int CPlaneRectangular::XYToLatLon(int zone, double x, double y, double& latitude, double& longitude) const
{
    double phi0 = 0.0, lambda0 = 0.0;
    if (!GetZoneOrigin(zone, phi0, lambda0))
        return 0;
    const CTransverseMercatorForm form{&kPlaneEllipsoid, kScale, 0.0, lambda0, MeridianArc(phi0)};
    // The meridian arc, from the equator, at which the footpoint lies; for x = 0 it is the
    // origin's own arc.
    const double M = form.ArcOfNorthing(x);

    CTraceBuffer* trace = WantedTrace();
    if (trace) {
        *trace << "XYToLatLon zone " << zone << " M ";
        trace->Fixed(M).EndLine();
    }

    // Halley's iteration on S(phi1) = M. The round limit and the finiteness test only matter for
    // input far outside any zone or not finite, where the change would never fall below the
    // tolerance.
    const double e2 = kPlaneEllipsoid.e2;
    const double twiceA = 2.0 * kPlaneEllipsoid.semiMajorAxis;
    // The origin's latitude is a near start for points of its zone. With x = 0 the first round
    // changes nothing and the loop ends at once.
    double phi1 = phi0;
    for (int round = 1; round <= kMaxFootpointRounds; ++round) {
        const double S = MeridianArc(phi1);
        const double s = std::sin(phi1);
        const double W = std::sqrt(1.0 - e2 * s * s);
        // The arc grows by a (1 - e^2) / W^3 per radian, so Newton's step would be (S - M) W^3 /
        // (a (1 - e^2)), subtracted. The term with 3 e^2 in the divisor adds the curvature that
        // makes it Halley's; the divisor is negative, hence the plus. For x = 100000 m in zone 9
        // the first step is about 0.0157 radians, or 0.9 degrees.
        const double next = phi1 + 2.0 * (S - M) * W * W * W /
                                       (3.0 * e2 * (S - M) * s * std::cos(phi1) * W - twiceA * (1.0 - e2));
        // Taken before phi1 is overwritten, since it needs both the old and the new value.
        const double change = std::fabs(next - phi1);
        phi1 = next;
        if (trace) {
            *trace << "round " << round << " phi1 ";
            trace->Fixed<12>(phi1).EndLine();
        }
        if (!std::isfinite(phi1) || change < kFootpointTolerance)
            break;
    }

    double phi = 0.0, lambda = 0.0;
    CTransverseMercatorTerms terms;
    // phi1 is the latitude where the meridian has the wanted arc; the inverse corrects it for the
    // distance y from the central meridian.
    TransverseMercatorInverse(form, phi1, y, phi, lambda, &terms);
    latitude = RadiansToDegrees(phi);
    longitude = RadiansToDegrees(lambda);

    if (trace) {
        *trace << "N ";
        trace->Fixed(terms.radius).EndLine();
    }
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
    // Made on the first call; the language lets one thread build it while others wait, and it is
    // only read afterwards. Entry i belongs to zone i + 1.
    static const std::array<ProjectedOrigin, kPlaneRectangularZones> origins = [] {
        const CPlaneRectangular table;
        const CGeoTools utm(0);
        std::array<ProjectedOrigin, kPlaneRectangularZones> out{};
        for (int i = 0; i < kPlaneRectangularZones; ++i)
            utm.LatLonToUtm(table.m_originLongitude[i], table.m_originLatitude[i], out[i].easting,
                            out[i].northing, out[i].zone);
        return out;
    }();

    // Zero selects metres, the same as for the stored origins; the two must match for the
    // distances to mean anything.
    const CGeoTools utm(0);
    double easting = 0.0, northing = 0.0;
    int pointZone = 0;
    utm.LatLonToUtm(longitude, latitude, easting, northing, pointZone);

    int best = 0;
    double bestDistance = 0.0;
    for (int i = 0; i < kPlaneRectangularZones; ++i) {
        // Here zone means the UTM zone, as positions in different UTM zones cannot be compared. An
        // origin just across a 6-degree boundary is passed over even when it is the closest on the
        // ground.
        if (origins[i].zone != pointZone)
            continue;
        const double de = easting - origins[i].easting;
        const double dn = northing - origins[i].northing;
        const double distance = std::sqrt(de * de + dn * dn);
        // best == 0 means none found yet, so the first candidate is always taken. On equal
        // distances the lower zone number stays. Latitude 35.68, longitude 139.77 lies in UTM zone
        // 54; zone 9's origin is some 36 km away, zone 8's over 100 km, so best becomes 9.
        if (best == 0 || distance < bestDistance) {
            best = i + 1;
            bestDistance = distance;
        }
    }
    zone = best;
    // With best still 0 this returns 0 and leaves x and y alone, while zone has already been set
    // to 0.
    return LatLonToXY(best, latitude, longitude, x, y);
}

// Takes latitude and longitude in radians, unlike the other conversions here: they go to the
// projection without DegreesToRadians. The zone is fixed to 9, so there is no zone to refuse and
// nothing to return.
void CPlaneRectangular::LatLonToXYBessel(double latitude, double longitude, double& x, double& y) const
{
    const int i = 9 - 1;
    // The origin is built from whole arc seconds: 36 x 3600 = 129600 for the latitude, and 139 x
    // 3600 + 50 x 60 = 503400 for the longitude.
    const double phi0 = (m_latitudeDegrees[i] * 3600.0) * kRadiansPerArcSecond;
    const double lambda0 =
        (m_longitudeDegrees[i] * 3600.0 + m_longitudeMinutes[i] * 60.0) * kRadiansPerArcSecond;
    // The origin arc must come from Bessel's ellipsoid as well; the MeridianArc method uses the
    // WGS84 one and would shift x.
    const CTransverseMercatorForm form{&kBesselEllipsoid, kScale, 0.0, lambda0,
                                       kBesselEllipsoid.MeridianArc(phi0)};
    TransverseMercatorForward(form, latitude, longitude, y, x);
}

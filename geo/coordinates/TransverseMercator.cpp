/*
 * Converts between latitude/longitude and transverse Mercator metres by series of fixed length,
 * the UTM constants being worked out at compile time. The forward direction adds powers of the
 * longitude difference to the meridian arc; the inverse takes a footpoint latitude from its caller
 * and corrects it by powers of the eastward distance. Both draw their latitude factors from one
 * shared structure. The two geographic wrappers run them on the UTM ellipsoid at unit scale, the
 * inverse one finding its footpoint by series first.
 */
#include "geo/coordinates/TransverseMercator.h"

#include <cmath>

namespace
{

constexpr double kUtmSemiMajorAxis = 6378137.0;
constexpr double kUtmSemiMinorAxis = 6356752.314;
// This and the mean radius are literals, not computed from the axes, so a change to either axis
// must be carried into both by hand.
constexpr double kUtmThirdFlattening = 0.0016792204056685965;
constexpr double kUtmMeanRadius = 6367444.657; // a / (1 + n)

// The arc in powers of n (to n^5) on the mean radius.
constexpr CEllipsoid MakeUtmEllipsoid()
{
    constexpr double a = kUtmSemiMajorAxis;
    constexpr double b = kUtmSemiMinorAxis;
    constexpr double n = kUtmThirdFlattening;
    constexpr double n2 = n * n;
    constexpr double n3 = n2 * n;
    constexpr double n4 = n3 * n;
    constexpr double n5 = n4 * n;
    CEllipsoid e;
    e.semiMajorAxis = a;
    e.e2 = (a * a - b * b) / (a * a);
    e.secondE2 = (a * a - b * b) / (b * b);
    e.polarRadius = a * a / b;
    // The sine terms vanish at the pole, so this factor times pi / 2 is the whole quadrant, about
    // 10001965.7 m.
    e.arcFactor = kUtmMeanRadius * (1.0 + n2 / 4.0 + n4 / 64.0);
    e.arc = {1.0, -3.0 * n / 2.0 + 9.0 * n3 / 16.0 - 3.0 * n5 / 32.0, 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0,
             -35.0 * n3 / 48.0 + 105.0 * n5 / 256.0, 315.0 * n4 / 512.0};
    e.arcTerms = 4;
    return e;
}

// c[1] sin(theta) + ... + c[terms] sin(terms theta) by Clenshaw's sum: one sine and one cosine
// whatever the number of terms.
double SineSeries(const std::array<double, 9>& c, int terms, double theta)
{
    const double x = 2.0 * std::cos(theta);
    double b1 = 0.0;
    double b2 = 0.0;
    // Runs from the highest term down to k = 1, so c[0] is not read and callers add the linear
    // term themselves. With two terms b1 ends as c[1] + 2 cos(theta) c[2]; times sin(theta) that
    // is c[1] sin(theta) + c[2] sin(2 theta).
    for (int k = terms; k >= 1; --k) {
        const double b0 = c[k] + x * b1 - b2;
        b2 = b1;
        b1 = b0;
    }
    return b1 * std::sin(theta);
}

// The footpoint latitude in n as the arc is in it: mu and the sines of 2 mu to 8 mu.
constexpr std::array<double, 9> MakeUtmFootpointSeries()
{
    constexpr double n = kUtmThirdFlattening;
    constexpr double n2 = n * n;
    constexpr double n3 = n2 * n;
    constexpr double n4 = n3 * n;
    constexpr double n5 = n4 * n;
    return {1.0, 3.0 * n / 2.0 - 27.0 * n3 / 32.0 + 269.0 * n5 / 512.0, 21.0 * n2 / 16.0 - 55.0 * n4 / 32.0,
            151.0 * n3 / 96.0 - 417.0 * n5 / 128.0, 1097.0 * n4 / 512.0};
}

constexpr std::array<double, 9> kUtmFootpointSeries = MakeUtmFootpointSeries();

// What both series take at a latitude: its cosine and tangent, the tangent's even powers,
// eta^2 = e'^2 cos^2 phi and N, the radius of curvature in the prime vertical.
struct LatitudeTerms {
    LatitudeTerms(const CEllipsoid& ellipsoid, double phi)
        : c(std::cos(phi)), t(std::tan(phi)), t2(t * t), t4(t2 * t2), t6(t4 * t2),
          eta2(ellipsoid.secondE2 * c * c), eta4(eta2 * eta2),
          N(ellipsoid.polarRadius / std::sqrt(1.0 + eta2))
    {
    }
    // Initialisation follows this order, not that of the initialiser list: each member must stand
    // after those it is computed from, N after eta2.
    double c, t, t2, t4, t6, eta2, eta4, N;
};

// v, v^2, ... v^8, index k for v^k, each the one before times v.
class Powers
{
public:
    explicit Powers(double v)
    {
        m_p[0] = 1.0;
        for (int k = 1; k <= 8; ++k)
            m_p[k] = m_p[k - 1] * v;
    }
    double operator[](int k) const { return m_p[k]; }

private:
    std::array<double, 9> m_p;
};

CTransverseMercatorForm UnitForm(double centralMeridian)
{
    // The ellipsoid has static lifetime, so the returned form stays valid after the call.
    return {&kUtmEllipsoid, 1.0, 0.0, centralMeridian, 0.0};
}

} // namespace

constexpr CEllipsoid kUtmEllipsoid = MakeUtmEllipsoid();

double CEllipsoid::MeridianArc(double latitude) const
{
    return arcFactor * (arc[0] * latitude + SineSeries(arc, arcTerms, 2.0 * latitude));
}

void TransverseMercatorForward(const CTransverseMercatorForm& form, double latitude, double longitude,
                               double& east, double& north, CTransverseMercatorTerms* terms)
{
    const LatitudeTerms at(*form.ellipsoid, latitude);
    const double t = at.t, t2 = at.t2, t4 = at.t4, t6 = at.t6, eta2 = at.eta2, eta4 = at.eta4, N = at.N;
    const Powers c(at.c);
    // The difference is not wrapped: -179 degrees against a meridian at 177 counts as -356, not 4,
    // so both must be given on the same turn.
    const Powers l(longitude - form.centralMeridian);

    const double S = form.ellipsoid->MeridianArc(latitude);
    // Odd powers alone, so points equally far either side of the meridian lie symmetrically about
    // the false easting; the northing's even powers give them the same north.
    east = form.falseEasting +
           form.scale * (N * c[1] * l[1] + N * c[3] * (1.0 - t2 + eta2) / 6.0 * l[3] +
                         N * c[5] * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 * l[5] +
                         N * c[7] * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0 * l[7]);
    north = form.scale *
            (S - form.originArc + N * t * c[2] / 2.0 * l[2] +
             N * t * c[4] * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0 * l[4] +
             N * t * c[6] * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0 * l[6] +
             N * t * c[8] * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0 * l[8]);
    if (terms != nullptr) {
        terms->arc = S;
        terms->radius = N;
    }
}

void TransverseMercatorInverse(const CTransverseMercatorForm& form, double footpointLatitude, double east,
                               double& latitude, double& longitude, CTransverseMercatorTerms* terms)
{
    const LatitudeTerms at(*form.ellipsoid, footpointLatitude);
    const double c = at.c, t = at.t, t2 = at.t2, t4 = at.t4, t6 = at.t6, eta2 = at.eta2, eta4 = at.eta4;
    // Here N holds the powers and c is the plain cosine, the reverse of the forward function.
    const Powers N(at.N);
    const Powers y((east - form.falseEasting) / form.scale);

    // With y = 0 the corrections drop out and the footpoint latitude itself is the result.
    latitude = footpointLatitude - t * (1.0 + eta2) * y[2] / (2.0 * N[2]) +
               t * (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4) * y[4] /
                   (24.0 * N[4]) -
               t * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * eta2 - 162.0 * t2 * eta2 - 45.0 * t4 * eta2) *
                   y[6] / (720.0 * N[6]) +
               t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * y[8] / (40320.0 * N[8]);

    longitude = form.centralMeridian + y[1] / (N[1] * c) - (1.0 + 2.0 * t2 + eta2) * y[3] / (6.0 * N[3] * c) +
                (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * y[5] / (120.0 * N[5] * c) -
                (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * y[7] / (5040.0 * N[7] * c);
    // The arc member keeps its earlier value, the footpoint having come from the caller.
    if (terms != nullptr)
        terms->radius = at.N;
}

double UtmFootpointLatitude(double arc)
{
    // At the pole's arc mu is pi / 2, the sines vanish and the latitude is pi / 2 too.
    const double mu = arc / kUtmEllipsoid.arcFactor;
    return kUtmFootpointSeries[0] * mu + SineSeries(kUtmFootpointSeries, 4, 2.0 * mu);
}

void GeographicToTransverseMercator(double latitude, double longitude, double centralMeridian, double& x,
                                    double& y)
{
    TransverseMercatorForward(UnitForm(centralMeridian), latitude, longitude, x, y);
}

void TransverseMercatorToGeographic(double x, double y, double centralMeridian, double& latitude,
                                    double& longitude)
{
    const CTransverseMercatorForm form = UnitForm(centralMeridian);
    TransverseMercatorInverse(form, UtmFootpointLatitude(form.ArcOfNorthing(y)), x, latitude, longitude);
}

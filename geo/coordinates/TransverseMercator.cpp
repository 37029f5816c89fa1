#include "geo/coordinates/TransverseMercator.h"

#include <cmath>

namespace
{

constexpr double kA = kUtmSemiMajorAxis;
constexpr double kB = kUtmSemiMinorAxis;
constexpr double kN = kUtmThirdFlattening;
constexpr double kSecondEccentricitySquared = (kA * kA - kB * kB) / (kB * kB);

// Meridian arc length from the equator.
double MeridianArcLength(double phi)
{
    const double n2 = kN * kN;
    const double n3 = n2 * kN;
    const double n4 = n3 * kN;
    const double n5 = n4 * kN;
    const double alpha = kUtmMeanRadius * (1.0 + n2 / 4.0 + n4 / 64.0);
    const double c2 = -3.0 * kN / 2.0 + 9.0 * n3 / 16.0 - 3.0 * n5 / 32.0;
    const double c4 = 15.0 * n2 / 16.0 - 15.0 * n4 / 32.0;
    const double c6 = -35.0 * n3 / 48.0 + 105.0 * n5 / 256.0;
    const double c8 = 315.0 * n4 / 512.0;
    return alpha * (phi + c2 * std::sin(2.0 * phi) + c4 * std::sin(4.0 * phi) + c6 * std::sin(6.0 * phi) +
                    c8 * std::sin(8.0 * phi));
}

} // namespace

void GeographicToTransverseMercator(double latitude, double longitude, double centralMeridian, double& x,
                                    double& y)
{
    const double phi = latitude;
    const double l = longitude - centralMeridian;
    const double c = std::cos(phi);
    const double t = std::tan(phi);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = kSecondEccentricitySquared * c * c;
    const double eta4 = eta2 * eta2;
    const double N = kA * kA / (kB * std::sqrt(1.0 + eta2));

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

    x = N * c * l + N * c3 * (1.0 - t2 + eta2) / 6.0 * l3 +
        N * c5 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * t2 * eta2) / 120.0 * l5 +
        N * c7 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0 * l7;

    y = MeridianArcLength(phi) + N * t * c2 / 2.0 * l2 +
        N * t * c4 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0 * l4 +
        N * t * c6 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * t2 * eta2) / 720.0 * l6 +
        N * t * c8 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0 * l8;
}

void TransverseMercatorToGeographic(double x, double y, double centralMeridian, double& latitude,
                                    double& longitude)
{
    const double n2 = kN * kN;
    const double n3 = n2 * kN;
    const double n4 = n3 * kN;
    const double n5 = n4 * kN;
    const double mu = y / (kUtmMeanRadius * (1.0 + n2 / 4.0 + n4 / 64.0));
    const double phi1 = mu + (3.0 * kN / 2.0 - 27.0 * n3 / 32.0 + 269.0 * n5 / 512.0) * std::sin(2.0 * mu) +
                        (21.0 * n2 / 16.0 - 55.0 * n4 / 32.0) * std::sin(4.0 * mu) +
                        (151.0 * n3 / 96.0 - 417.0 * n5 / 128.0) * std::sin(6.0 * mu) +
                        (1097.0 * n4 / 512.0) * std::sin(8.0 * mu);

    const double c = std::cos(phi1);
    const double t = std::tan(phi1);
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    const double eta2 = kSecondEccentricitySquared * c * c;
    const double eta4 = eta2 * eta2;
    const double N = kA * kA / (kB * std::sqrt(1.0 + eta2));
    const double N2 = N * N;
    const double N3 = N2 * N;
    const double N4 = N3 * N;
    const double N5 = N4 * N;
    const double N6 = N5 * N;
    const double N7 = N6 * N;
    const double N8 = N7 * N;

    const double x2 = x * x;
    const double x3 = x2 * x;
    const double x4 = x3 * x;
    const double x5 = x4 * x;
    const double x6 = x5 * x;
    const double x7 = x6 * x;
    const double x8 = x7 * x;

    latitude = phi1 - t * (1.0 + eta2) * x2 / (2.0 * N2) +
               t * (5.0 + 3.0 * t2 + 6.0 * eta2 - 6.0 * t2 * eta2 - 3.0 * eta4 - 9.0 * t2 * eta4) * x4 /
                   (24.0 * N4) -
               t * (61.0 + 90.0 * t2 + 45.0 * t4 + 107.0 * eta2 - 162.0 * t2 * eta2) * x6 / (720.0 * N6) +
               t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) * x8 / (40320.0 * N8);

    longitude = centralMeridian + x / (N * c) - (1.0 + 2.0 * t2 + eta2) * x3 / (6.0 * N3 * c) +
                (5.0 + 28.0 * t2 + 24.0 * t4 + 6.0 * eta2 + 8.0 * t2 * eta2) * x5 / (120.0 * N5 * c) -
                (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) * x7 / (5040.0 * N7 * c);
}

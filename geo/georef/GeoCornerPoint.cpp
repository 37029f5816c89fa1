/*
 * Fills a corner's projected fields and zone through CGeoTools, passing longitude ahead of
 * latitude.
 */
#include "geo/georef/GeoCornerPoint.h"

#include "geo/coordinates/GeoTools.h"

int LatLonToUtm(CGeoCornerPoint& point)
{
    const CGeoTools metres(0);
    int zone = 0;
    metres.LatLonToUtm(point.longitude, point.latitude, point.projectedX, point.projectedY, zone);
    point.zone = zone;
    return zone;
}

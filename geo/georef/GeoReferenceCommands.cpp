// The georeference operations as the view's commands, the model reading and the section rotation
// call them: the computations of GeoReference.cpp with what the user sees of them, the trace
// files, the angle messages and the coordinate question.
#include "geo/georef/GeoReference.h"

#include "foundation/helpers/Globals.h"
#include "foundation/helpers/Units.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <cmath>

namespace
{

// Where the plane-rectangular system is offered for the KML box (degrees, bounds included).
constexpr double kPlaneOfferSouth = 15.0, kPlaneOfferNorth = 49.0;
constexpr double kPlaneOfferWest = 119.0, kPlaneOfferEast = 159.0;

const char* const kCornerTraceFormats[4] = {"Bottom left : %f %f\n", "Bottom right : %f %f\n",
                                            "Top left : %f %f\n", "Top right : %f %f\n"};

void TraceProjectedCorners(CTextWriter& trace, const CGeoReference& geo)
{
    for (int c = 0; c < 4; ++c)
        trace.Write(Sprintf(kCornerTraceFormats[c], geo.corners[c]->projectedX, geo.corners[c]->projectedY));
}

// The edge from one projected corner to another: its differences and its direction in degrees
// plus the turn.
void TraceEdge(CTextWriter& trace, const CGeoCornerPoint& to, const CGeoCornerPoint& from, double turn)
{
    const double dx = to.projectedX - from.projectedX;
    const double dy = to.projectedY - from.projectedY;
    trace.Write(Sprintf("%f %f : %f\n", dx, dy, RadiansToDegrees(std::atan2(dy, dx)) + turn));
}

} // namespace

int CGeoReference::CornersToUtm(int unitFlag)
{
    // Projected corners stay in metres for a model in feet as well; the feet enter where model
    // coordinates meet them (SetCornerModelPoints, LatLonToModelXY).
    (void)unitFlag;
    const int result = ProjectCornersToUtm();
    CTextWriter trace;
    if (trace.Open("LL2UTM_WGS84.txt")) {
        TraceProjectedCorners(trace, *this);
        trace.Close();
    }
    UI().Message(Sprintf("Angle=%f(in UTM)", angle));
    return result;
}

int CGeoReference::CornersToPlaneRectangular()
{
    const int planeZone = ProjectCornersToPlaneRectangular();
    if (planeZone == 0)
        return 0;
    CTextWriter trace;
    if (trace.Open(JoinPath(g_currentFolder, "LL_to_JapaneseXY.txt"))) {
        TraceProjectedCorners(trace, *this);
        TraceEdge(trace, *corners[BottomRight], *corners[BottomLeft], 0.0);
        TraceEdge(trace, *corners[TopRight], *corners[TopLeft], 0.0);
        TraceEdge(trace, *corners[BottomRight], *corners[TopRight], 90.0);
        TraceEdge(trace, *corners[BottomLeft], *corners[TopLeft], 90.0);
        trace.Close();
    }
    UI().Message(Sprintf("Angle=%f(in Japanese coordinate)", angle));
    return planeZone;
}

void CGeoReference::PrepareKml(std::array<double, 5>& box)
{
    if (!corners[BottomLeft])
        return;
    CGeoReference work;
    CopyStateTo(work);
    work.EnsureCornerPoints();
    const CGeoCornerPoint& origin = *work.corners[BottomLeft];
    bool planeRectangular = false;
    if (origin.latitude >= kPlaneOfferSouth && origin.latitude <= kPlaneOfferNorth &&
        origin.longitude >= kPlaneOfferWest && origin.longitude <= kPlaneOfferEast) {
        // Parts of this range have no plane-rectangular zone; those stay in UTM.
        if (UI().AskYesNo("Do you want to use Japanese coordinate (Yes:Japanese, No:UTM) ?"))
            planeRectangular = work.CornersToPlaneRectangular() != 0;
    }
    // The corners are projected afresh from their latitudes and longitudes: after a section file
    // only the bottom-left one has been, and the zone may have been moved by a point conversion.
    if (!planeRectangular)
        work.ProjectCornersToUtm();

    const KmlBox kml = work.ProjectedKmlBox(planeRectangular);
    CTextWriter trace;
    if (trace.Open(JoinPath(g_currentFolder, "rotation.txt"))) {
        trace.Write(Sprintf("%f %f : %f\n", kml.west, kml.east, kml.east - kml.west));
        trace.Write(Sprintf("%f %f : %f\n", kml.south, kml.north, kml.north - kml.south));
        trace.Close();
    }
    box = kml.latLonBox;
}

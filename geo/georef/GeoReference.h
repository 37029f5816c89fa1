// Ties a model's own X/Y coordinates to the globe: the latitude/longitude of the model's four
// corners (bottom-left, bottom-right, top-left, top-right, in this order everywhere), their
// projected and model coordinates, one rotation angle and an X/Y offset; one that came with a 2D
// section also describes that section's grid. A georeference that exists has all four corner
// points; the model corners appear with the first SetCornerModelPoints.
//
// Units: latitudes and longitudes in degrees; projected corners, model corners, offsets and the
// KML box work in metres on the ground. A model in feet (unit flag 1) enters and leaves in feet,
// a model distance of d feet being 0.3048 d metres in every conversion. All four corners and
// every converted point are projected in one UTM zone, that of the bottom-left corner, so a
// model across a zone border keeps one plane. The angle is the model's X axis against the
// projected X axis, degrees, counter-clockwise positive.
#pragma once

#include "geo/georef/GeoCornerPoint.h"
#include "geo/georef/ModelToWorld.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CBinaryReader;
class CBinaryWriter;
class CLineReader;
class CTextWriter;

class CGeoReference
{
public:
    enum Corner { BottomLeft = 0, BottomRight = 1, TopLeft = 2, TopRight = 3 };
    // What the georeference holds (kind); the values are those of the shared-memory block's type.
    enum Kind : int32_t {
        JustCreated = 0,    // nothing read yet
        CornersOnly = 2,    // the four corners
        CornersAndGrid = 3, // the corners and the source grid (NX, NY, origin, cell sizes)
    };
    // The .md3 record.
    static constexpr size_t kRecordSize = 100;
    // Source grids larger than this are refused by AllocateCells and the section block reader.
    static constexpr int32_t kMaxSourceCells = 2001 * 2001;

    CGeoReference() = default;
    CGeoReference(const CGeoReference&) = delete;
    CGeoReference& operator=(const CGeoReference&) = delete;

    // The operations with what the user sees of them (GeoReferenceCommands.cpp).
    //
    // Projects the four corners to UTM (metres, whatever the unit flag), sets zone and angle,
    // writes the trace "LL2UTM_WGS84.txt" in the working folder and shows "Angle=%f(in UTM)".
    // Returns the zone.
    int CornersToUtm(int unitFlag);
    // The same in the plane-rectangular zone nearest the bottom-left corner (trace
    // "LL_to_JapaneseXY.txt" in the current data folder, message "Angle=%f(in Japanese
    // coordinate)"). Returns that zone; 0, with the corners unchanged and nothing traced or
    // shown, when there is none.
    int CornersToPlaneRectangular();
    // South, north, west, east (degrees) and rotation (degrees) of the KML LatLonBox, in the
    // plane-rectangular system when the bottom-left corner lies in 15..49 N, 119..159 E and the
    // user answers Yes, else in UTM; the box edges in projected metres are traced to
    // "rotation.txt" in the current data folder. The box is left as it is without a bottom-left
    // corner. Works on a copy: the georeference keeps its UTM state whichever system is chosen.
    void PrepareKml(std::array<double, 5>& box);

    // Geometry (GeoReference.cpp): nothing here traces or talks to the user.
    //
    // Model corners from the model's extents (in its length unit) rotated by the angle, and the
    // X/Y offsets between them and the projected corners. Returns 1.
    int SetCornerModelPoints(double xmin, double xmax, double ymin, double ymax, int unitFlag);
    // One latitude/longitude to model X/Y in the model's length unit; sets zone. Returns 1.
    int LatLonToModelXY(double latitude, double longitude, int unitFlag, double& modelX, double& modelY);
    // The model<->projected map of the model corners and offsets of the last SetCornerModelPoints:
    // model (0, 0) at minus the offsets.
    CModelToWorld ModelToWorld(int unitFlag) const;
    // The same turn and scale with the model point (modelX, modelY) on the projected bottom-left
    // corner (on (0, 0) without that corner).
    CModelToWorld ModelToWorldAtCorner(int unitFlag, double modelX, double modelY) const;
    // Model x/y (in the model's length unit, feet when unitFlag is 1) to latitude and longitude
    // in degrees through ModelToWorld and the UTM zone: 1 when converted; 0, the outputs
    // untouched, with corners that are not valid or with a zone outside 1..60.
    int LocalXYToLatLong(double x, double y, int unitFlag, double& latitude, double& longitude) const;

    // The 100-byte record of the model file (GeoReferenceRecord.cpp). Read takes all of it or
    // nothing: 0, the georeference unchanged, when fewer bytes remain; after a read it writes
    // "grid_information.txt" in the current data folder.
    int Write(CBinaryWriter& file) const;
    int Read(CBinaryReader& file);

    // Copies the corner points whole, NX, NY, origin, cell sizes and angle; kind, zone,
    // offsets, model corners and cells stay.
    void CopyFrom(const CGeoReference& source);
    // A cleared NX x NY cell array. False, with no cells, when NX or NY is below 0 or the grid
    // holds more than kMaxSourceCells.
    bool AllocateCells();
    // 1 when all four corner points exist with latitudes in -90..90, longitudes in -180..180
    // and not all eight values 0; else 0.
    int HasValidCorners() const;

    // Creates the corner points that are missing (all zero).
    void EnsureCornerPoints();
    // Present flag of source cell (i, j), i < NX, j < NY of the last AllocateCells.
    int32_t& CellPresent(int i, int j)
    {
        return cellPresent[static_cast<size_t>(i) * static_cast<size_t>(cellColumnsAllocated) +
                           static_cast<size_t>(j)];
    }

    // The georeference block of the section text file (GeoReferenceBlock.cpp). The writer writes
    // "0" without a georeference (geo null).
    static void WriteSectionBlock(const CGeoReference* geo, CTextWriter& out);
    // Reads the block into `geo` (created when missing, fields merged): 1 when a georeference
    // was read, 0 for none, -1 for a block that ends early or does not parse, `geo` then as it
    // was. The bottom-left corner is projected to UTM on its own and gives the zone; a block
    // with the source grid (CornersAndGrid) and NX and NY above 0 allocates the cells (the
    // caller marks the present ones).
    static int ReadSectionBlock(CLineReader& in, std::unique_ptr<CGeoReference>& geo);

    int32_t cellRowsAllocated = 0;
    int32_t cellColumnsAllocated = 0;
    int32_t reserved = 0;
    int32_t kind = JustCreated; // a Kind
    int32_t NX = 0;             // source section grid
    int32_t NY = 0;
    double originX = 0;
    double originY = 0;
    float cellSizeX = 0;
    float cellSizeY = 0;
    std::vector<int32_t> cellPresent; // per source cell (i, j), NX x NY; 1 where the section has a cell
    std::array<std::unique_ptr<CGeoCornerPoint>, 4> corners;
    std::array<std::unique_ptr<CGeoCornerPoint>, 4> modelCorners;
    double offsetX = 0; // metres
    double offsetY = 0;
    int32_t zone = 0;
    double angle = 0; // degrees, counter-clockwise positive

private:
    // The box of PrepareKml: its edges in projected metres and the LatLonBox.
    struct KmlBox {
        double west = 0, east = 0, south = 0, north = 0;
        std::array<double, 5> latLonBox{};
    };

    // Projects the corners in the bottom-left corner's UTM zone and derives the angle; the
    // zone used, 0 without corners.
    int ProjectCornersToUtm();
    // The same in the plane-rectangular zone nearest the bottom-left corner; 0, the corners
    // unchanged, when there is none.
    int ProjectCornersToPlaneRectangular();
    // The LatLonBox of the projected corners as they stand, in the system they were projected in
    // and the georeference's zone.
    KmlBox ProjectedKmlBox(bool planeRectangular) const;
    // Mean direction of the bottom and the top edge of the projected corners, degrees.
    double EdgeAngle() const;
    // A full copy of every field but the cells.
    void CopyStateTo(CGeoReference& target) const;
};

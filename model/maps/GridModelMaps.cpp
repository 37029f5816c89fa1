// The average-value and layer-boundary maps derived from a finished model.
#include "model/GridModel.h"
#include "model/traveltime/NearestPointIndex.h"
#include "model/traveltime/SurveyPoint.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <cmath>

namespace
{

// Rejects NaN, infinities, zero and negative values, which also keeps the division by the velocity
// defined.
bool IsCountable(float value)
{
    return std::isfinite(value) && value > 0.0f;
}

} // namespace

// Each column gets its thickness divided by its travel time, not the plain mean of its velocities.
// Ten metres at 500 and ten at 1000 take 0.02 + 0.01 and give 20 / 0.03, about 667. Depth counts
// from the column's top cell, not from the top of the model.
void CGridModel::CalculateAverageVelocity(float depth)
{
    if (!MapFits(averageMap))
        averageMap.Allocate(NX, NY, kMissingValue);
    // When this is false the layer loop does not run, and every column of the map becomes missing.
    const bool fits = CellsFit() && DZ > 0.0f && std::isfinite(DZ);
    const bool topKnown = MapFits(topIndexMap);
    for (int i = 0; i < NX; ++i) {
        for (int j = 0; j < NY; ++j) {
            // Travel time and thickness, in double so that long columns lose nothing.
            double time = 0.0, thickness = 0.0;
            const int top = topKnown ? std::max(topIndexMap(i, j), 0) : 0;
            for (int k = top; fits && k < NZ; ++k) {
                const double above = static_cast<double>(k - top) * DZ;
                // Written as a negation so that a NaN depth also ends the column.
                if (!(depth > above))
                    break;
                // The last cell counts only down to the depth asked for: with DZ 5 and depth 12
                // the parts are 5, 5 and 2.
                const double part = std::min(static_cast<double>(depth) - above, static_cast<double>(DZ));
                const float v = Value(i, j, k);
                // A skipped cell adds neither thickness nor time, so the average covers only the
                // countable part of the column.
                if (!IsCountable(v))
                    continue;
                thickness += part;
                time += part / v;
            }
            averageMap(i, j) =
                thickness > 0.0 && time > 0.0 ? static_cast<float>(thickness / time) : kMissingValue;
        }
    }
}

// Walks down one column to the first cell that reaches the threshold and stores the boundary as a
// depth below the surface. Mode 0 lets the threshold change with depth, mode 1 takes it from the
// nearest reference point, and other modes use baseValue as it is.
void CGridModel::PickBoundaryInColumn(float baseValue, int i, int j, float slope, float maximum,
                                      float minimumDepth, CTextWriter* trace, int mode,
                                      const CSurveyPoint* references, int referenceCount,
                                      const CNearestPointIndex* nearest)
{
    if (i < 0 || i >= NX || j < 0 || j >= NY)
        return;
    if (!MapFits(boundaryMap))
        boundaryMap.Allocate(NX, NY, kMissingValue);
    if (!MapFits(surfaceMap) || !CellsFit()) {
        boundaryMap(i, j) = kMissingValue;
        return;
    }
    const float surface = surfaceMap(i, j);
    // Cells whose upper face lies above this elevation are passed over.
    const float limit = surface - minimumDepth;

    float threshold = baseValue;
    if (mode == 1) {
        if (references == nullptr || referenceCount <= 0) {
            boundaryMap(i, j) = kMissingValue;
            return;
        }
        const double cx = xmin + (i + 0.5) * DX, cy = ymin + (j + 0.5) * DY;
        const int found = nearest != nullptr ? nearest->NearestPoint(cx, cy) : -1;
        // An index result outside the reference array is not used; the scan below then finds the
        // nearest point by squared distance, and the earlier point wins a tie.
        if (found >= 0 && found < referenceCount) {
            threshold = references[found].z;
        } else {
            double best = 0.0;
            for (int n = 0; n < referenceCount; ++n) {
                const double dx = references[n].x - cx, dy = references[n].y - cy;
                const double d2 = dx * dx + dy * dy;
                if (n == 0 || d2 < best) {
                    best = d2;
                    threshold = references[n].z;
                }
            }
        }
    }

    // Where no cell reaches the threshold, the boundary stays at the bottom of the model.
    double d = static_cast<double>(NZ) * DZ;
    int considered = 0;
    for (int k = 0; k < NZ; ++k) {
        const float e = zmax - static_cast<float>(k) * DZ;
        if (e > limit)
            continue;
        ++considered;
        if (mode == 0)
            threshold = baseValue + slope * (surface - e);
        if (threshold > maximum)
            threshold = maximum;
        const float v = Value(i, j, k);
        if (!(v >= threshold))
            continue;
        // The first cell considered has no considered cell above it to interpolate from, so its
        // upper face is the boundary. Past this case k is at least 1, which the read of k - 1
        // needs.
        if (considered == 1) {
            d = static_cast<double>(k) * DZ;
        } else {
            const float above = Value(i, j, k - 1);
            const double upperCentre = (k - 0.5) * DZ, lowerCentre = (k + 0.5) * DZ;
            // The cell above stayed below its own threshold, not always below this one (a
            // threshold that falls with depth): then the boundary is at its centre.
            const double fraction =
                above < threshold ? (threshold - above) / (static_cast<double>(v) - above) : 0.0;
            // With DZ 2, k 4, 200 above, 400 here and threshold 300, the upper centre is 7, the
            // fraction 0.5 and d 8.
            d = upperCentre + DZ * fraction;
            if (trace) {
                // "Picked : %d %d %d : %f %f : %f %f : %f\n", a line per column of a large model.
                std::string line = "Picked :";
                for (int n : {i, j, k}) {
                    line += ' ';
                    AppendInteger(line, n);
                }
                const double values[] = {static_cast<double>(above), static_cast<double>(v), upperCentre,
                                         lowerCentre, d};
                for (size_t n = 0; n < std::size(values); ++n) {
                    line += n % 2 == 0 ? " : " : " ";
                    AppendFixed(line, values[n]);
                }
                line += '\n';
                trace->Write(line);
            }
        }
        break;
    }
    // d is measured from zmax, the map from the surface: zmax 100, d 25 and surface 90 give
    // elevation 75 and a stored depth of 15.
    boundaryMap(i, j) = static_cast<float>(surface - (zmax - d));
}

// What the view shows and what its last drawing covered: the one record of display state that the
// view owns and the commands read and change (through CommandContext::display), with the buffers
// the slice and section hand-overs fill. The view's own working state (the rotation timer, the
// Shift key, the first paint) stays in the view.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

class CStrovikData;

// The axis ranges of the last 2D drawing: written by the map drawing, read by the slice hand-over
// and the bedrock command.
struct CDrawnAxes {
    struct Axis {
        int ticks = 0;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float interval = 0.0f;
        float further[3] = {0.0f, 0.0f, 0.0f};
        std::string label;
        int flag = 1;
    };
    Axis axes[2];
};

// Made and destroyed by the view, where CStrovikData is complete.
struct CViewDisplayState {
    // 1: the 3D scene is shown; 0: the 2D map.
    int m_b3D = 0;
    // The 2D display's slice index.
    int m_nSlice = 0;
    // Brings the slice index within `planes` planes, after the grid or the drawn plane changed.
    void KeepSliceWithin(int planes) { m_nSlice = std::clamp(m_nSlice, 0, std::max(planes - 1, 0)); }
    // The display threshold: cells at or below it are not drawn.
    float m_fNullValue = -1.0e8f;
    // The 3D picture of the current camera must be rendered anew, not taken from the cache.
    int m_bRedraw3D = 1;
    // 1 while the image and KML exports draw.
    int m_bExporting = 0;
    // Logical units the last drawing covered: 0 at the start of every paint, raised by the map,
    // the 3D drawing and the colour bar.
    int m_nDrawnWidth = 0;
    int m_nDrawnHeight = 0;
    std::unique_ptr<CDrawnAxes> m_pDrawnAxes;
    // Left clicks add waypoints.
    int m_bPickingWaypoints = 0;
    // Rotation direction: 1 forward (index + 1), 0 backward.
    int m_bRotateForward = 1;
    // The greatest distance at which borehole logs are copied onto a handed-over section.
    float m_fMaxLogDistance = 1.0f;
    // The sections handed to the 2D plotting program.
    std::unique_ptr<CStrovikData> m_pSliceData;
};

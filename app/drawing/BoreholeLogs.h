// One borehole log drawn on a section: a flag post with the log's name, its samples as boxes, a
// polyline or a step curve on a value axis, its soil layers as a coloured column and the
// groundwater level as a triangle. Depths are metres below the log's top, drawn with the
// section's vertical units per metre v: depth d lies at y = -int(d v) - T, T = oy + int(v depth
// of top). The log's value axis is fixed on its first curve drawing and kept afterwards.
// No text is drawn over another or under a later line: the soil names stand left of the column
// and of its depth labels (a thin layer's label just below the one above), the curve's depths
// go right of it when the column takes its left side, the post rises above the labels on the
// log's top, and the name runs along the leader's upper side.
// Writes the trace "logplot <name>.txt" in the current data folder.
#pragma once

#include "foundation/contracts/QuellionDC.h"

#include <string>

class CLog;

// The log name as part of a file name: separators, "..", and control characters replaced by '_',
// at most 100 bytes (never splitting a character), so the file stays in its folder.
std::string LogFileNamePart(const std::string& name);

// position: metres along the section; depthOfTop: the log top's depth below the model's top.
// depthInterval: the section's vertical tick interval, the curve's depth step on its first
// drawing (5 m when not positive).
void DrawBoreholeLogs(CQuellionDC& dc, int ox, int oy, CLog& log, float position, float depthOfTop,
                      float depthInterval, float u, float v);

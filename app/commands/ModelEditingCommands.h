// The Edit, Model and Interpretation menus' work on the built grid: two horizontal smoothing
// filters, the monotone-with-depth correction, the AVS30 modification, the average-value map, the
// layer-boundary (bedrock) pick and the sampling of the model at the points of a text file. The
// filters and corrections change the cells in place and classify nothing again, so the 3D display
// keeps its classes until the next build or load.
#pragma once

#include "app/commands/CommandRegistry.h"

#include <functional>
#include <span>
#include <string>

class CGridModel;

// Every level, every column but the outer ring, in place and in i then j order, so the neighbours
// at i-1 and j-1 already hold their new values: a cell above the threshold takes the median (the
// upper middle value of an even count) or the mean of itself and those of its four plan neighbours
// that are above the threshold. False, with nothing changed, when the cells do not fit the size.
bool MedianFilterCells(CGridModel& model, float threshold);
bool MovingAverageCells(CGridModel& model, float threshold);
// Top down, each cell takes at least the value above it.
bool IncreaseCellsWithDepth(CGridModel& model);
// Cells holding a value (above the threshold and the air value) whose centre lies 50 to 75 below
// the grid top rise to at least 200 at 50, linearly to 400 at 75; then every cell is capped at
// 400.
bool ModifyCellsToAvs30(CGridModel& model, float threshold);

// Samples the model at the x, y, elevation of each line of `inputPath` into `outputPath`: "x y z
// v" and, for a line of four or more fields, its fourth field, one line each. Lines longer than
// 1023 characters, of fewer than three fields or whose first three fields are not numbers, and
// points outside the model, are left out. The number of lines written, -1 when the input cannot
// be read (the reason told), kExtractOutputFailed when the output cannot be written.
constexpr int kExtractOutputFailed = -2;
int ExtractDataAtPoints(const CGridModel& model, const std::string& inputPath, const std::string& outputPath);

// The 3D scene's mode switch, which the document's scene link does not carry: the program
// installs it with the scene; empty leaves the 3D mode alone.
void SetSceneModeSwitch(std::function<void(int mode)> setMode);

void OnMedianFilter(CommandContext& context);
void OnMovingAverage(CommandContext& context);
void OnIncreasingWithDepth(CommandContext& context);
void OnModifyToAvs30(CommandContext& context);
void OnCalculateAverageValue(CommandContext& context);
void OnGetLayerBoundary(CommandContext& context);
void OnExtractDataAtFile(CommandContext& context);

std::span<const CommandEntry> ModelEditingCommands();

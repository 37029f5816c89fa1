// Pieces of "Create model" that stand on their own: the overlap of a layer with a depth
// window, and the penetration depths of the loaded data sets. Elevations, top above bottom.
#pragma once

#include <cstdint>
#include <functional>

class CDataSetTable;

// Adds the layer's share of the window (o = its overlap length, o x value) to the two sums.
void AccumulateOverlap(float layerTop, double& sum, double& weight, float layerBottom, float windowTop,
                       float windowBottom, float value);

// Over the first value-column-count grid columns of the first `count` data sets, the smallest
// and largest first-node elevation minus node elevation at index layer count - 1; both the
// largest when they differ only by the elevations' float rounding; sections without a place in
// the plan, which are not sampled, take no part. False, with the outputs unchanged, when there is
// no such column.
bool PenetrationDepthRange(CDataSetTable& table, int count, float& minimum, float& maximum);

// The levels a build grids at once: at most `workers`, and no more than the memory the process
// can still take holds at `perLevel` bytes each, beside `reserved` for the rest of the build;
// `held` of the available memory is the working memory kept from the last build, which the
// levels take over. At least one: a build that memory cannot hold in parallel runs level by
// level. An unknown `available` (kUnknownMemory) leaves every worker.
unsigned LevelsInFlight(unsigned workers, double perLevel, uint64_t available, double reserved, double held);

// For tests of a build that runs out of memory: called before a "Create model" build makes its
// cell block (with -1) and before each level is gridded (with the level), on the thread that
// does it; it may throw std::bad_alloc as the allocation there would. Empty: nothing is called.
void SetModelBuildFault(std::function<void(int level)> fault);

// For tests of a build under an address-space limit: when set, a "Create model" build takes the
// figure it returns, asked once before the build's first block, as what the limit leaves the
// process and as what the process can still take. Empty: the system's figures.
void SetModelBuildMemory(std::function<uint64_t()> left);

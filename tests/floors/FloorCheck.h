// The floor rule of the source tree: a file of one floor includes only headers of its own floor
// and of the floors below it, and app/ and companion/ never include each other; kalvo/ and wxui/
// use the platform alone, and only the programs' wx layers include wxui/. Tests of a floor
// (tests/<floor>/) keep to the rule of their floor.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FloorViolation {
    std::string file; // relative to the checked root
    int line = 0;
    std::string include;
    std::string why;
};

// Reads every `#include "..."` of the C++ files below `root` and returns the includes that break
// the rule, in file and line order.
std::vector<FloorViolation> CheckFloors(const std::filesystem::path& root);

std::string Describe(const FloorViolation& violation);

// Brannock's trace lines, on standard output when QUELLION_TRACE is 1 (platform/StdoutTrace.h).
// They never carry a password.
#pragma once

#include <string_view>

void CompanionTrace(std::string_view text);

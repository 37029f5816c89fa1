// Brannock's trace lines on standard output. They never carry a password.
#pragma once

#include <string_view>

void CompanionTrace(std::string_view text);

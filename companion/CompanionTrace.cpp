#include "companion/CompanionTrace.h"

#include <cstdio>

void CompanionTrace(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

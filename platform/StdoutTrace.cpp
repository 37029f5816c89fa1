/*
 * Copies text to standard output, by its length and with no line end added, while QUELLION_TRACE
 * is exactly "1".
 */
#include "platform/StdoutTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool StdoutTraceWanted()
{
    const char* value = std::getenv("QUELLION_TRACE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void StdoutTrace(std::string_view text)
{
    if (StdoutTraceWanted())
        std::fwrite(text.data(), 1, text.size(), stdout);
}

/*
 * Passes the caller's text unchanged to StdoutTrace, adding no line break.
 */
#include "companion/CompanionTrace.h"

#include "platform/StdoutTrace.h"

void CompanionTrace(std::string_view text)
{
    StdoutTrace(text);
}

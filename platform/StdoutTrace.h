// Trace lines meant for nobody in particular (a request's steps, a conversion's intermediate
// values, a solver's complaint): they reach standard output only when the environment variable
// QUELLION_TRACE is 1, so a program started from a terminal stays quiet. The trace files that
// the programs keep in their folders are not these and are always written.
#pragma once

#include <string_view>

// Asked at each call, so that a variable set while the program runs takes effect at once.
bool StdoutTraceWanted();
// The text as it stands (the caller ends its lines), when tracing is wanted.
void StdoutTrace(std::string_view text);

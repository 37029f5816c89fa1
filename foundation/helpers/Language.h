// The suite's language switch: 1 selects the Japanese texts, anything else English. The
// document sets it at start-up from the shared value "Language"; the grid model and the data
// sets, built after the document, read it.
#pragma once

extern int g_language;

// Brannock's own profile: an INI-style text file named after the program in the per-user config
// folder (ConfigFolder()/"Brannock.ini"), values in section "General". Names of sections and
// values compare without regard to ASCII case; a value's text is what follows the first "=",
// without surrounding blanks. A line that is neither "[section]", "name=value", a ";" comment
// nor blank is skipped on reading and dropped at the next write. Every write reads the file,
// changes one value and writes the whole file anew (CR LF lines) through a temporary file that
// replaces it only when complete; a failed write keeps the old file. Writers take turns, across
// processes too, and a profile that is there but cannot be read whole (too large, not a file, no
// right to read it) is never rewritten. No call throws.
#pragma once

#include <string>

std::string CompanionProfilePath();

// The profile's integer in "General" ("%d"), or `value` unchanged when absent; a present text
// that is not a number gives 0.
void GetProfileIntValue(const std::string& name, int& value);
// The profile's text in "General", or `text` unchanged when absent.
void GetProfileStringValue(const std::string& name, std::string& text);
// False when the file could not be read or written, or the text cannot be one INI line (a line
// break or a zero byte in it).
bool WriteProfileStringValue(const std::string& name, const std::string& text);
bool WriteProfileIntValue(const std::string& name, int value);

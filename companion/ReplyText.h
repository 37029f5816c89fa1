// The two text routines of the partner database's replies: the quoted value of an item and the
// first integer of a text. Both read only what they need from the text's start (the rest of a
// reply may be megabytes), keep no buffers of fixed size and trace nothing: a reply may carry
// what the request sent, password and all.
#pragma once

#include <string>
#include <string_view>

// The characters between the first and the second double quote; empty when there are fewer
// than two.
std::string ExtractQuotedText(std::string_view text);

// The value of the run that starts at the first decimal digit or "-" and goes on over the digits
// after it; 0 when there is no such character, when the run is a lone "-", and when its value
// does not fit an int.
int ExtractFirstInteger(std::string_view text);

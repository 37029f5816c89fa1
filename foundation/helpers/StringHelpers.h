// Text and path helpers shared by the file readers and writers.
// Texts are UTF-8; where a limit is given in characters it counts UTF-16 code units, as the
// suite's fixed buffers do, and a cut never splits a surrogate pair.
// Paths may carry either separator ('/' or '\\'); an extension is looked for only in the last
// path component, so a dot in a folder name is never taken for one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The path before the extension's dot; empty when the file name has no dot.
std::string RemoveExtension(std::string_view path);
// The text after the file name's last dot; the whole path when the file name has no dot.
std::string GetExtension(std::string_view path);
// The text before the last separator; empty when there is none.
std::string GetFolderOfPath(std::string_view path);
// "a.b.txt" + "_1" gives "a.b_1.txt"; a file name without extension gets the suffix appended.
std::string InsertSuffixBeforeExtension(std::string_view path, std::string_view suffix);

// The first field of a line: a line feed, tab or zero in the first place is skipped, anywhere
// later it ends the field. The line is taken up to its first 1023 characters.
std::string GetTextBeforeTab(std::string_view line);

// Turns the first blank or tab after every token into a comma: "1  2\t3" becomes "1, 2,3".
void WhitespaceToComma(std::string& text);

// Field table of SplitCommaFields: at most 128 fields, each cut to 255 characters, the last
// (the rest after the last comma) to 127.
inline constexpr int kMaxCommaFields = 128;
inline constexpr size_t kMaxCommaFieldChars = 255;
inline constexpr size_t kMaxLastCommaFieldChars = 127;
// Splits at commas; "1,2,,3" gives 4 fields. Returns the number of fields (at most 128); fields
// beyond the 128th are dropped.
int SplitCommaFields(std::string_view text, std::vector<std::string>& fields);

// 8-bit text of the Japanese code page (CP932), up to its first zero byte, as UTF-8.
std::string MultiByteToString(std::string_view text);

// Inserts the text into the ascending list unless an equal text is present. Order and equality
// are those of the UTF-16 code units (so "a" sorts after "Z"). False, with the list unchanged,
// when the text is absent and the list already holds `capacity` entries.
bool InsertUniqueSorted(std::vector<std::string>& list, const std::string& text, size_t capacity);

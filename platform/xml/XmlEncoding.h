// How the bytes of an XML file are read. A byte order mark decides (UTF-8, UTF-16 or UTF-32);
// without one, UTF-16 and UTF-32 show in the first characters; otherwise the declaration's
// encoding does, and a document that names none is UTF-8. Shift_JIS is read as CP932 and EUC-JP
// as its Windows form, as the suite's Japanese files are written; any other encoding that iconv
// knows is converted by it. Bytes that are not valid in their encoding are refused, never
// replaced, so a damaged file cannot come back as silently different text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct XmlSourceEncoding {
    std::string name = "UTF-8"; // as the file names it, for messages
    std::string iconvName;      // empty for UTF-8, which needs no conversion
    size_t bomLength = 0;       // bytes of the byte order mark, dropped before parsing
    std::string problem;        // not empty when the declaration names an encoding that cannot be read
};

// `head` is the start of the file; the declaration must lie within it to be seen.
XmlSourceEncoding DetectXmlEncoding(std::string_view head);

// The document as UTF-8 without its byte order mark, in place; false with the reason in
// `problem` (and `bytes` unchanged) when the bytes are not valid in their encoding.
bool XmlBytesToUtf8(std::string& bytes, std::string& problem);

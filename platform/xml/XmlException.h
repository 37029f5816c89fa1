// The one exception of the XML layer. Every DOM operation that fails throws it; the layer catches
// none, its callers decide. The code follows the result codes the suite's programs report for a
// failing DOM call, so a message can name it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

enum class XmlErrorCode : uint32_t {
    Fail = 0x80004005,        // the operation could not be done (a node that takes no children, ...)
    Pointer = 0x80004003,     // a node was needed and the wrapper holds none
    OutOfMemory = 0x8007000E, // the DOM could not allocate a node or a text
    InvalidArgument = 0x80070057,
    WriteFault = 0x8007001D, // the document could not be written to its file
};

class CXmlException : public std::runtime_error
{
public:
    CXmlException(XmlErrorCode code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    XmlErrorCode Code() const { return m_code; }

private:
    XmlErrorCode m_code;
};

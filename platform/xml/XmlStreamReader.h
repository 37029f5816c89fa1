// Reads an XML file in one pass without building it as a DOM, for documents too large to hold
// whole (a model's cells). The handler hears of elements, texts and other nodes as the parser
// meets them, and chooses for each element whether to go into it, to skip it, or to have it built
// as DOM nodes for the DOM readers (small parts such as a header). Only the nodes of the element
// being built are ever held.
//
// The file is read in the encoding its mark or declaration gives (XmlEncoding.h), converted piece
// by piece when it is not UTF-8, and refused at the first byte that is not valid in it. No DTD or
// external entity is read, no entity is substituted (a reference to one that is not predefined
// makes the file not well-formed; one to an entity the file declares says that entities are not
// read) and nothing is fetched from the network. A part the parser takes whole (a tag with its
// attributes, a comment, a document type declaration, ...) of more than 10 MB refuses the file,
// saying what that part is.
//
// Texts come as the DOM layer parses them: the characters between two other nodes as one text,
// references resolved; a text of white space only not at all; each CDATA section on its own.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class XmlStreamChoice {
    Enter, // its content is heard
    Skip,  // nothing more of it is heard, not even its end
    Build, // it is appended to the handler's node with all its content; nothing more is heard
    Stop,  // nothing more of the file is read: the reading ends there as a whole one
};

class IXmlStreamHandler
{
public:
    virtual ~IXmlStreamHandler() = default;
    // `depth` is 0 for the root element. For Build, the handler sets `buildInto` to a node of a
    // document of its own.
    virtual XmlStreamChoice StartElement(std::string_view name, int depth, pugi::xml_node& buildInto) = 0;
    // The end of an entered element.
    virtual void EndElement(int depth) = 0;
    // A text or CDATA section directly inside an entered element of that depth.
    virtual void Text(std::string_view text, int depth) = 0;
    // A comment or processing instruction directly inside an entered element of that depth.
    virtual void OtherNode(int depth) = 0;
    // The most the reading may hold for the handler at once: the text being gathered and the
    // nodes built. A file that needs more is refused as soon as it does.
    virtual size_t MaxHeldBytes() const { return SIZE_MAX; }
};

// Why a reading failed, for callers whose message depends on it.
enum class XmlReadFault {
    None,
    File,            // not a regular file, or unreadable
    Encoding,        // the encoding is unknown or the bytes are not valid in it
    UndefinedEntity, // a reference to an entity that is not predefined
    Other,           // not well-formed, or out of memory
};

// True when the whole file was read and is well-formed, or the handler stopped the reading
// before anything amiss was met; otherwise false, with the reason in `problem` (and its kind in
// `fault`). Skip does not change what is checked: a skipped element is parsed too.
bool XmlReadStream(const std::string& path, IXmlStreamHandler& handler, std::string& problem,
                   XmlReadFault* fault = nullptr);

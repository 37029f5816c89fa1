// The layer's document and element headers first, alone: what they bring is what every includer
// gets.
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlElement.h"
#include "platform/xml/XmlElementList.h"

#include <gtest/gtest.h>

// The DOM library stays inside the layer's sources: an includer of the document and element
// headers does not compile against it.
TEST(XmlHeaders, DocumentAndElementHeadersKeepTheDomLibraryToTheLayer)
{
#ifdef PUGIXML_VERSION
    FAIL() << "pugixml.hpp reaches the includers of XmlDocument.h, XmlElement.h, XmlElementList.h";
#endif
}

/*
 * Builds a small KML tree in memory and saves it only once it is complete. Containers are made by
 * one local helper that throws when a node cannot be created, while leaf texts, numbers and
 * attributes go through the shared XML helpers. The order of the append calls is the order of the
 * elements in the file.
 */
#include "geo/georef/KmlGroundOverlay.h"

#include "platform/xml/XmlException.h"
#include "platform/xml/XmlNodeHelpers.h"

#include <pugixml.hpp>

namespace
{

const char* const kKmlNamespace = "http://www.opengis.net/kml/2.2";
const char* const kKmlExtensionNamespace = "http://www.google.com/kml/ext/2.2";
const char* const kAtomNamespace = "http://www.w3.org/2005/Atom";

// pugixml reports a failed allocation through an empty node or a false result, not an exception;
// this turns both into CXmlException, so callers can chain the returned node without testing it.
pugi::xml_node AppendContainer(pugi::xml_node parent, const char* name)
{
    pugi::xml_node child = parent.append_child(pugi::node_element);
    if (child.empty() || !child.set_name(name))
        throw CXmlException(XmlErrorCode::OutOfMemory,
                            std::string("cannot create the element \"") + name + "\"");
    return child;
}

} // namespace

int WriteKmlGroundOverlay(const std::string& kmlPath, const std::string& imageReference,
                          const std::string& overlayName, const std::string& folderName,
                          const std::array<double, 5>& box)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    if (declaration.empty() || !declaration.append_attribute("version").set_value("1.0") ||
        !declaration.append_attribute("encoding").set_value("UTF-8"))
        throw CXmlException(XmlErrorCode::OutOfMemory, "cannot create the XML declaration");

    pugi::xml_node kml = AppendContainer(document, "kml");
    XmlSetAttribute(kml, "xmlns", kKmlNamespace);
    XmlSetAttribute(kml, "xmlns:gx", kKmlExtensionNamespace);
    XmlSetAttribute(kml, "xmlns:kml", kKmlNamespace);
    XmlSetAttribute(kml, "xmlns:atom", kAtomNamespace);

    // The inner call makes Document under kml and the outer one puts Folder inside it.
    pugi::xml_node folder = AppendContainer(AppendContainer(kml, "Document"), "Folder");
    XmlAddChildText(folder, "name", folderName);
    pugi::xml_node overlay = AppendContainer(folder, "GroundOverlay");
    XmlAddChildText(overlay, "name", overlayName);
    XmlAddChildText(AppendContainer(overlay, "Icon"), "href", imageReference);
    // KML colours are hexadecimal alpha, blue, green, red: alpha 55 is 85 of 255, so the image is
    // drawn about one third opaque with its colours unchanged.
    XmlAddChildText(overlay, "color", "55ffffff");
    pugi::xml_node latLonBox = AppendContainer(overlay, "LatLonBox");
    // South before north and west before east, as peers expect, not the schema's order.
    const char* const names[5] = {"south", "north", "west", "east", "rotation"};
    // The names pair with box by index, so their order must stay that of the box parameter.
    for (int n = 0; n < 5; ++n)
        XmlAddChildDouble(latLonBox, names[n], box[n]);

    XmlSaveDocument(document, kmlPath);
    return 1;
}

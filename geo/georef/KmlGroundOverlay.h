// The KML 2.2 document with one ground overlay that points at an image the view has saved.
//
// Built on a DOM document of its own through the XML layer's node helpers and saved as UTF-8
// through a temporary file. Element order is the one peers read: Document / Folder / name,
// GroundOverlay / name, Icon / href, color, LatLonBox / south, north, west, east, rotation; an
// empty name or image reference leaves out its element.
#pragma once

#include <array>
#include <string>

// box: south, north, west, east, rotation (degrees), each written "%f". Returns 1; throws
// CXmlException when the document cannot be built or written (the old file then stays).
int WriteKmlGroundOverlay(const std::string& kmlPath, const std::string& imageReference,
                          const std::string& overlayName, const std::string& folderName,
                          const std::array<double, 5>& box);

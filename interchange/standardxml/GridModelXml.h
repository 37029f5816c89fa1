// The grid model's "cube" element in the standard XML 3D model document.
#pragma once

#include <string>

class CGridModel;
class CStandardXMLTag3D;
class CXmlElement;

// Appends the cube under "model_3d"; throws CXmlException when the cells do not match the
// model's dimensions.
void WriteXmlBody(const CGridModel& model, CXmlElement& model3d, const CStandardXMLTag3D& tags);

// Reads the whole cube before it changes anything: 1 when cells were read (and classified against
// `threshold`), 0 for a cube of no cells, -1 when the cube is refused (the model unchanged,
// `problem` says why).
int ReadXmlBody(CGridModel& model, const CXmlElement& model3d, const CStandardXMLTag3D& tags, float threshold,
                std::string& problem);

// Import of one borehole file of the XML dialect for boring data: the boring's name, geographic
// position and elevation (header block), one sample per penetration test, the soil layers and
// the groundwater level (log block).
//
// A sample stands at the middle of the tested interval: depth = test depth + length / 2 (metres),
// value = the blow count for 30 cm of penetration, at most 1000 (1000 for a length of 0 or
// less), width = the penetration length in centimetres (a file whose second or third line holds
// "4." gives millimetres). Penetration tests and soil layers beyond the 1500th are ignored.
//
// The file's DTD must lie beside it: a document that names one that is not there is refused,
// as the suite's borehole files always come with theirs. Only the file name of its system
// identifier is looked up, in the XML file's own folder; the DTD is never opened or fetched.
#pragma once

#include "model/logs/Log.h"
#include "survey/records/GeologicalDataInformationBoring.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What an import hands back. The caller presets the fields that a file may leave as they are
// (name, water level depth, elevation, latitude and longitude).
struct CBoringXmlData {
    std::string name;
    std::vector<CLogSample> samples;
    std::vector<std::unique_ptr<CGeologicalDataInformationBoring>> layers; // colours not set
    float waterLevelDepth = -1.0f;
    float elevation = -1.0e8f;
    double latitude = 0.0;     // degrees
    double longitude = 0.0;    // degrees
    bool positionRead = false; // a position block with at least one component was read
};

// The number in an elevation text: the first run of digits and points, never a sign (the dialect
// writes depths as "GL-12.5m", which gives 12.5; "1.2.3" gives 1.2); -1e8 when there is none.
float ExtractNumberFromText(std::string_view text);

// Fills `data` from the file and returns the number of samples. Writes the empty trace file
// "OpenXMLFile_<traceNumber>.txt" in the current data folder. A file that cannot be loaded (or
// whose DTD is missing) shows a message and gives 0 with no samples and no layers.
int ImportBoringXml(const std::string& path, CBoringXmlData& data, int traceNumber);

// The log's XML import (CLog::ImportXml): fills a freshly reset log from the file; the name
// becomes the label text, samples and coloured layers, water level and both elevations are taken
// over, and the latitude and longitude when the file has a position. True when samples or layers
// were read.
bool ImportLogXml(CLog& log, const std::string& path);

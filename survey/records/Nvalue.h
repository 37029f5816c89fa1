// A boring assigned to a survey line of a section data set: its N-value pairs (depth in metres,
// blow count), two lists of value triples and its soil layers, with the text block it travels in
// inside section text files.
//
// Capacities: 300 pairs, 200 items per list, 100 soil layers. Readers skip what lies beyond
// them; writers write no more than they hold. Storage grows with what is held.
#pragma once

#include "survey/records/GeologicalDataInformationBoring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLineReader;
class CTextWriter;

class CNvalue
{
public:
    static constexpr size_t kPairCapacity = 300;
    static constexpr size_t kListCapacity = 200;
    static constexpr size_t kSoilLayerCapacity = 100;

    struct Pair {
        float depth;
        float nValue;
    };
    struct Triple {
        float a;
        float b;
        float c;
    };

    CNvalue() = default;
    virtual ~CNvalue() = default;
    CNvalue(CNvalue&&) = default;
    CNvalue& operator=(CNvalue&&) = default;

    // Releases every soil layer record; the table's slots are empty afterwards.
    void ResetRecords();

    // The header line (line index, the four counts, position, second value and the banner), the
    // pairs, the soil layers in their text form, then the two lists.
    void WriteText(CTextWriter& file) const;
    // Reads one text block: its first line is kept as the name, and when that line has no "***"
    // the numbers are taken from the next. Returns the number of pairs read (those beyond the
    // capacity included). Counts missing from the header line are 0; a count below 0 reads as 0.
    int ReadText(CLineReader& file);

    std::string m_name;
    int32_t m_lineIndex = -1;
    float m_position = 0.0f;
    float m_secondValue = 0.0f;
    std::vector<Pair> m_pairs;
    std::vector<Triple> m_list1;
    std::vector<Triple> m_list2;
    // Slots of the soil-layer table; an empty slot has no record.
    std::vector<std::unique_ptr<CGeologicalDataInformationBoring>> m_soilLayers;
};

/*
 * Writes a boring as a text block and reads such a block back into the same fields. The counts in
 * the header line decide how many pairs, layers and triples follow, so writer and reader must
 * agree on them and on the order of the sections. One CNumberReader serves the pairs and both
 * lists, while the soil layers read from the same file directly. The number reader therefore has
 * to give up its buffered line before the layers are read.
 */
#include "survey/records/Nvalue.h"

#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr size_t kMaxNameUnits = 255;

std::string CutName(const std::string& text)
{
    return CutToUtf16Units(text, kMaxNameUnits);
}

// Numbers one after the other across line ends, as the pairs and lists are read. The rest of the
// line holding the last number read can be dropped, so that line-wise reading goes on at the
// next line.
class CNumberReader
{
public:
    explicit CNumberReader(CLineReader& file) : m_file(file) {}

    // Takes only the characters that form the number: "12.5abc" gives 12.5 with used = 4, and the
    // next call fails at "abc". On failure value is untouched and the position stays at that
    // token, so a further call fails there too.
    bool ReadFloat(float& value)
    {
        if (!NextToken())
            return false;
        int used = 0;
        float parsed = 0.0f;
        // A number never holds white space, so the token alone is enough to scan.
        size_t end = m_line.find_first_of(" \t\r\f\v", m_pos);
        std::string_view token =
            std::string_view(m_line).substr(m_pos, end == std::string::npos ? end : end - m_pos);
        if (Sscanf(token, "%f%n", &parsed, &used) != 1 || used <= 0)
            return false;
        m_pos += static_cast<size_t>(used);
        value = parsed;
        return true;
    }
    void DropRestOfLine()
    {
        m_line.clear();
        m_pos = 0;
    }

private:
    bool NextToken()
    {
        for (;;) {
            m_pos = m_line.find_first_not_of(" \t\r\f\v", m_pos);
            if (m_pos != std::string::npos)
                return true;
            // At the end of the text the position goes back to 0, since the search above has left
            // it at npos.
            if (!m_file.ReadLine(m_line)) {
                m_line.clear();
                m_pos = 0;
                return false;
            }
            m_pos = 0;
        }
    }

    CLineReader& m_file;
    std::string m_line;
    size_t m_pos = 0;
};

// Reads `count` triples; the first `capacity` of them are kept.
void ReadTriples(CNumberReader& in, int32_t count, std::vector<CNvalue::Triple>& list)
{
    list.clear();
    for (int32_t k = 0; k < count; ++k) {
        CNvalue::Triple t{};
        if (!in.ReadFloat(t.a) || !in.ReadFloat(t.b) || !in.ReadFloat(t.c))
            break;
        // Triples past the capacity are still parsed, because the second list may start on the
        // line where the first one ends.
        if (list.size() < CNvalue::kListCapacity)
            list.push_back(t);
    }
}

} // namespace

void CNvalue::ResetRecords()
{
    m_soilLayers.clear();
}

void CNvalue::WriteText(CTextWriter& file) const
{
    // The clamped sizes go into the header and also bound the loops below, so the counts match
    // what is written.
    const size_t pairs = std::min(m_pairs.size(), kPairCapacity);
    const size_t list1 = std::min(m_list1.size(), kListCapacity);
    const size_t list2 = std::min(m_list2.size(), kListCapacity);
    std::vector<const CGeologicalDataInformationBoring*> layers;
    // Empty slots are left out before counting, otherwise the reader would expect more layers than
    // follow.
    for (const auto& layer : m_soilLayers)
        if (layer && layers.size() < kSoilLayerCapacity)
            layers.push_back(layer.get());
    file.Printf("%d %d %d %d %d %f %f **************** Boring information **************** \n", m_lineIndex,
                static_cast<int>(pairs), static_cast<int>(layers.size()), static_cast<int>(list1),
                static_cast<int>(list2), static_cast<double>(m_position), static_cast<double>(m_secondValue));
    for (size_t k = 0; k < pairs; ++k)
        file.Printf(" %f %f \n", static_cast<double>(m_pairs[k].depth),
                    static_cast<double>(m_pairs[k].nValue));
    for (const CGeologicalDataInformationBoring* layer : layers)
        layer->WriteText(file);
    for (const std::vector<Triple>* list : {&m_list1, &m_list2}) {
        const size_t n = std::min(list->size(), kListCapacity);
        for (size_t k = 0; k < n; ++k)
            file.Printf("%f %f %f \n", static_cast<double>((*list)[k].a), static_cast<double>((*list)[k].b),
                        static_cast<double>((*list)[k].c));
    }
}

int CNvalue::ReadText(CLineReader& file)
{
    std::string first;
    if (!file.ReadLine(first))
        return 0;
    // Set before the header is known to exist, so the name changes even if the text ends here. If
    // the first line is the banner line itself, that line becomes the name.
    m_name = CutName(first);
    std::string header = first;
    if (first.find("***") == std::string::npos && !file.ReadLine(header))
        return 0;

    int32_t lineIndex = m_lineIndex;
    int32_t pairCount = 0;
    int32_t soilCount = 0;
    int32_t list1Count = 0;
    int32_t list2Count = 0;
    float position = m_position;
    float second = m_secondValue;
    Sscanf(header, "%d%d%d%d%d%f%f", &lineIndex, &pairCount, &soilCount, &list1Count, &list2Count, &position,
           &second);
    m_lineIndex = lineIndex;
    m_position = position;
    m_secondValue = second;

    CNumberReader numbers(file);
    int pairsRead = 0;
    m_pairs.clear();
    for (int32_t k = 0; k < pairCount; ++k) {
        Pair p{};
        if (!numbers.ReadFloat(p.depth) || !numbers.ReadFloat(p.nValue))
            break;
        // Counted whether or not the pair is kept: 310 pairs return 310 with 300 stored.
        ++pairsRead;
        if (m_pairs.size() < kPairCapacity)
            m_pairs.push_back(p);
    }
    // Must come before the layers, which go on from the next line of the file.
    numbers.DropRestOfLine();

    // Slots are reused; layers beyond the table's capacity are read and dropped.
    size_t layersRead = 0;
    CGeologicalDataInformationBoring beyond;
    for (int32_t k = 0; k < soilCount; ++k) {
        CGeologicalDataInformationBoring* target = &beyond;
        if (layersRead < kSoilLayerCapacity) {
            if (m_soilLayers.size() <= layersRead)
                m_soilLayers.resize(layersRead + 1);
            if (!m_soilLayers[layersRead])
                m_soilLayers[layersRead] = std::make_unique<CGeologicalDataInformationBoring>();
            target = m_soilLayers[layersRead].get();
        }
        if (!target->ReadText(file))
            break;
        if (target != &beyond)
            ++layersRead;
    }
    // Removes slots left from an earlier, longer read, and the slot of a layer whose reading
    // failed, as layersRead counts successes only.
    m_soilLayers.resize(layersRead);

    ReadTriples(numbers, list1Count, m_list1);
    // If the first list stopped at a token that is no number, this one meets the same token and
    // stays empty.
    ReadTriples(numbers, list2Count, m_list2);
    numbers.DropRestOfLine();
    return pairsRead;
}

/*
 * Reads a boring log in a Japanese XML dialect and turns it into penetration samples, soil layers
 * and header values for a log. The raw bytes serve to detect the format version and the declared
 * DTD, while a separate streamed read of the same path builds the DOM tree. The tree is then
 * walked once: header elements fill name, position and elevation, and log elements fill samples,
 * layers and water level. Results gather in a CBoringXmlData, and ImportLogXml moves them into the
 * log only when there is at least one sample or layer.
 */
#include "interchange/borehole/BoringXmlImport.h"

#include "foundation/helpers/Globals.h"
#include "foundation/helpers/StringHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"
#include "platform/xml/XmlNodeHelpers.h"
#include "platform/xml/XmlStreamReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

namespace
{

// Element names of the dialect.
namespace tag
{
const std::string kHeader = "標題情報";
const std::string kNameBlock = "調査基本情報";
const std::string kBoringName = "ボーリング名";
const std::string kPosition = "経度緯度情報";
const std::string kLongitudeDegrees = "経度_度";
const std::string kLongitudeMinutes = "経度_分";
const std::string kLongitudeSeconds = "経度_秒";
const std::string kLatitudeDegrees = "緯度_度";
const std::string kLatitudeMinutes = "緯度_分";
const std::string kLatitudeSeconds = "緯度_秒";
const std::string kElevationBlock = "ボーリング基本情報";
const std::string kElevation = "孔口標高";
const std::string kLog = "コア情報";
const std::string kPenetrationTest = "標準貫入試験";
const std::string kTestDepth = "標準貫入試験_開始深度";
const std::string kBlowCount = "標準貫入試験_合計打撃回数";
const std::string kPenetrationLength = "標準貫入試験_合計貫入量";
const std::string kWaterBlock = "孔内水位";
const std::string kWaterLevel = "孔内水位_孔内水位";
// The three forms of a soil layer element.
const std::array<std::string, 3> kSoilLayers = {"土質岩種区分", "岩石土区分", "工学的地質区分名現場土質名"};
} // namespace tag

// What a layer's child element supplies. Depth is read as a number, the others as the first word
// of the text; ReadSoilLayer decides which member each one fills.
enum class LayerField { Depth, Symbol, Name, Third, Fourth, Fifth, Sixth };

struct LayerChild {
    const char* name;
    LayerField field;
};

// A child of any form fills its field in a layer element of any form.
const LayerChild kLayerChildren[] = {
    {"土質岩種区分_下端深度", LayerField::Depth},
    {"土質岩種区分_土質岩種記号1", LayerField::Symbol},
    {"土質岩種区分_土質岩種区分1", LayerField::Name},
    {"土質岩種区分_土質岩種名1", LayerField::Third},
    {"土質岩種区分_土質岩種記号2", LayerField::Fourth},
    {"土質岩種区分_土質岩種区分2", LayerField::Fifth},
    {"土質岩種区分_土質岩種名2", LayerField::Sixth},
    {"岩石土区分_下端深度", LayerField::Depth},
    {"岩石土区分_岩石土記号", LayerField::Symbol},
    {"岩石土区分_岩石土名", LayerField::Name},
    {"工学的地質区分名現場土質名_下端深度", LayerField::Depth},
    {"工学的地質区分名現場土質名_工学的地質区分名現場土質名記号", LayerField::Symbol},
    {"工学的地質区分名現場土質名_工学的地質区分名現場土質名", LayerField::Name},
};

// Applied to samples and to layers separately; further ones are dropped without a message.
constexpr size_t kMaxCapacity = 1500;
constexpr size_t kMaxVersionLineUnits = 511;
constexpr size_t kMaxWordUnits = 511;
constexpr size_t kMaxElevationTextUnits = 255;
constexpr size_t kMaxNumberChars = 63;
// ASCII blanks only, so a full-width Japanese space does not end a word.
constexpr std::string_view kBlanks = " \t\n\v\f\r";

const char* const kLoadFailed =
    "XMLファイルを開けませんでした。\n\n同じフォルダーにdtdファイルがあることを確認してください。";

// The root element built whole as DOM nodes, through the same reading as every XML file of the
// system: an entity that is not predefined refuses the file rather than staying as text.
class CRootBuilder : public IXmlStreamHandler
{
public:
    // Hands the root element over to be built under document, which is why the other callbacks
    // have nothing to do.
    XmlStreamChoice StartElement(std::string_view, int, pugi::xml_node& buildInto) override
    {
        buildInto = document;
        return XmlStreamChoice::Build;
    }
    void EndElement(int) override {}
    void Text(std::string_view, int) override {}
    void OtherNode(int) override {}

    pugi::xml_document document;
};

// The type test comes first so that only elements match, whatever name another kind of node
// carries.
bool IsNamed(pugi::xml_node node, const std::string& name)
{
    return node.type() == pugi::node_element && name == node.name();
}

// The element's text (its first child's value) through the layer's reader; none when the
// element has no child or its first child is not text.
std::optional<std::string> ElementText(pugi::xml_node element)
{
    const pugi::xml_node first = element.first_child();
    if (first.type() != pugi::node_pcdata && first.type() != pugi::node_cdata)
        return std::nullopt;
    std::string text;
    XmlReadChildText(element, element.name(), text);
    return text;
}

// The first blank-separated word of the element's text.
std::optional<std::string> FirstWord(pugi::xml_node element)
{
    // Tells two cases apart: no text at all gives none, while text of blanks only gives an empty
    // word. ReadSoilLayer skips the first and stores the second.
    std::optional<std::string> text = ElementText(element);
    if (!text)
        return std::nullopt;
    std::string_view rest = *text;
    const size_t begin = rest.find_first_not_of(kBlanks);
    if (begin == std::string_view::npos)
        return std::string();
    rest.remove_prefix(begin);
    return CutToUtf16Units(rest.substr(0, rest.find_first_of(kBlanks)), kMaxWordUnits);
}

// The value is parsed in single precision and then widened, so it carries float accuracy only.
// Missing text or a word that does not start with a number gives none.
std::optional<double> Number(pugi::xml_node element)
{
    std::optional<std::string> word = FirstWord(element);
    float value = 0.0f;
    if (!word || Sscanf(*word, "%f", &value) != 1)
        return std::nullopt;
    return value;
}

// Millimetre lengths: the second or third line of the file holds "4.".
bool IsVersion4(const std::string& bytes)
{
    CLineReader lines;
    lines.SetText(bytes);
    std::string line;
    // The first line is read but not tested, so a "4." there does not count.
    for (int n = 1; n <= 3 && lines.ReadLine(line); ++n)
        if (n >= 2 && CutToUtf16Units(line, kMaxVersionLineUnits).find("4.") != std::string::npos)
            return true;
    return false;
}

// The system identifier of the document type declaration, when the prolog has one.
std::optional<std::string> DtdSystemId(std::string text)
{
    // A leading FF FE is the UTF-16 little-endian byte order mark and is cut off before
    // converting. Other bytes that are not valid UTF-8 are taken as code page 932, so the
    // identifier comes out as UTF-8 in each case.
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
        static_cast<unsigned char>(text[1]) == 0xFE)
        text = Utf16LeBytesToUtf8(std::string_view(text).substr(2));
    else if (!IsValidUtf8(text))
        text = Cp932ToUtf8(text);
    // Only the prolog: declarations, comments and processing instructions before the root.
    size_t pos = 0;
    // Each pass looks at the next "<". The loop goes on past comments and processing instructions,
    // stops at the DOCTYPE, and gives none at any other markup, such as the root's start tag.
    for (;;) {
        pos = text.find('<', pos);
        // The second test keeps the look at text[pos + 1] below inside the text.
        if (pos == std::string::npos || pos + 1 >= text.size())
            return std::nullopt;
        // A comment is jumped over whole, so a DOCTYPE written inside it is not mistaken for the
        // real one.
        if (text.compare(pos, 4, "<!--") == 0) {
            pos = text.find("-->", pos + 4);
            if (pos == std::string::npos)
                return std::nullopt;
            continue;
        }
        if (text[pos + 1] == '?') {
            // Stepping past this "<" is what lets the next search move on.
            ++pos;
            continue;
        }
        if (text.compare(pos, 9, "<!DOCTYPE") == 0)
            break;
        return std::nullopt;
    }
    std::string_view rest = std::string_view(text).substr(pos + 9);
    auto skipBlanks = [&] {
        const size_t n = rest.find_first_not_of(kBlanks);
        rest.remove_prefix(n == std::string_view::npos ? rest.size() : n);
    };
    // Takes one quoted string from the front of rest and advances past it. The closing quote must
    // be the same character as the opening one, so the other kind may appear inside.
    auto literal = [&]() -> std::optional<std::string> {
        skipBlanks();
        if (rest.empty() || (rest[0] != '"' && rest[0] != '\''))
            return std::nullopt;
        const size_t close = rest.find(rest[0], 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        std::string value(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        return value;
    };
    skipBlanks();
    // Skips the root name, which ends at a blank, "[" or ">". When none of these follows, the
    // search gives npos and the minimum limits the cut to what is left.
    rest.remove_prefix(std::min(rest.size(), rest.find_first_of(" \t\n\v\f\r[>")));
    skipBlanks();
    if (rest.starts_with("SYSTEM")) {
        rest.remove_prefix(6);
        return literal();
    }
    // A PUBLIC declaration holds two literals, the public identifier and then the system one; the
    // first is read only to get past it.
    if (rest.starts_with("PUBLIC")) {
        rest.remove_prefix(6);
        if (!literal())
            return std::nullopt;
        return literal();
    }
    return std::nullopt;
}

// True when the document names no external DTD or its file lies beside the document.
bool DtdBesideFile(const std::string& path, const std::string& bytes)
{
    std::optional<std::string> id = DtdSystemId(bytes);
    if (!id)
        return true;
    // Only the last part of the identifier counts: "../dtd/a.dtd" is looked for as "a.dtd" in the
    // document's own folder.
    const size_t separator = FindLastSeparator(*id);
    const std::string name = separator == std::string::npos ? *id : id->substr(separator + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    // With an error code the file test gives false on a file system error instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(JoinPath(GetFolderOfPath(path), name), ec);
}

// The position array belongs to the caller and is shared by all header elements of the file. Where
// name or elevation occurs more than once, the last usable one stays.
void ReadHeader(pugi::xml_node header, CBoringXmlData& data, std::array<float, 6>& position)
{
    for (pugi::xml_node child = header.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, tag::kNameBlock)) {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling())
                if (IsNamed(item, tag::kBoringName))
                    if (std::optional<std::string> text = ElementText(item))
                        data.name = *text;
        } else if (IsNamed(child, tag::kPosition)) {
            const std::string* names[] = {&tag::kLongitudeDegrees, &tag::kLongitudeMinutes,
                                          &tag::kLongitudeSeconds, &tag::kLatitudeDegrees,
                                          &tag::kLatitudeMinutes,  &tag::kLatitudeSeconds};
            int found = 0;
            for (size_t n = 0; n < position.size(); ++n)
                found += XmlReadChildFloat(child.first_child(), *names[n], position[n]);
            // A block without any of the six parts must not set positionRead, or ImportLogXml
            // would overwrite the log's own position.
            if (found == 0)
                continue;
            // The degrees carry the sign of the whole angle.
            auto angle = [](float degrees, float minutes, float seconds) {
                // 139 degrees, 45 minutes, 36 seconds give 139 + 0.75 + 0.01 = 139.76; -10
                // degrees, 30 minutes give -10.5, the fraction being subtracted so that it moves
                // away from zero.
                const double fraction = minutes / 60.0 + seconds / 3600.0;
                return degrees < 0.0f ? degrees - fraction : degrees + fraction;
            };
            data.longitude = angle(position[0], position[1], position[2]);
            data.latitude = angle(position[3], position[4], position[5]);
            data.positionRead = true;
        } else if (IsNamed(child, tag::kElevationBlock)) {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling()) {
                if (!IsNamed(item, tag::kElevation))
                    continue;
                std::optional<std::string> word = FirstWord(item);
                const float elevation = word ? ExtractNumberFromText(*word) : -1.0e8f;
                // -1.0e8f is ExtractNumberFromText's mark for no number; the elevation then keeps
                // its earlier value.
                if (elevation != -1.0e8f)
                    data.elevation = elevation;
            }
        }
    }
}

void ReadPenetrationTest(pugi::xml_node test, bool version4, CBoringXmlData& data)
{
    // Each quantity exactly once, or the test gives no sample.
    int depthCount = 0, blowCount = 0, lengthCount = 0;
    double depth = 0.0, blows = 0.0, length = 0.0;
    for (pugi::xml_node child = test.first_child(); child; child = child.next_sibling()) {
        int* count = nullptr;
        double* value = nullptr;
        if (IsNamed(child, tag::kTestDepth)) {
            count = &depthCount;
            value = &depth;
        } else if (IsNamed(child, tag::kBlowCount)) {
            count = &blowCount;
            value = &blows;
        } else if (IsNamed(child, tag::kPenetrationLength)) {
            count = &lengthCount;
            value = &length;
        } else {
            continue;
        }
        // Only an element that holds a number is counted, so an empty duplicate does no harm while
        // a second number rejects the test.
        if (std::optional<double> number = Number(child)) {
            *value = *number;
            ++*count;
        }
    }
    if (depthCount != 1 || blowCount != 1 || lengthCount != 1 || data.samples.size() >= kMaxCapacity)
        return;
    // From here on the length is in centimetres for both versions.
    if (version4)
        length /= 10.0;
    CLogSample sample;
    // The sample lies at the middle of the driven length: a start at 1.15 m and 30 cm give 1.15 +
    // 0.15 = 1.30 m.
    sample.depth = static_cast<float>(depth + length * 0.5 / 100.0);
    sample.penetration = static_cast<float>(length);
    // The blows are scaled to a length of 30 cm: 15 blows over 10 cm give 45. The result is capped
    // at 1000, which also stands for a length of zero or less and so avoids the division.
    sample.value = static_cast<float>(length <= 0.0 ? 1000.0 : std::min(1000.0, blows * 30.0 / length));
    data.samples.push_back(sample);
}

// Adds one layer for each element, even when none of its children is recognised. If several
// children fill the same field, the last one stays.
void ReadSoilLayer(pugi::xml_node element, CBoringXmlData& data)
{
    if (data.layers.size() >= kMaxCapacity)
        return;
    auto layer = std::make_unique<CGeologicalDataInformationBoring>();
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const LayerChild* kind =
            std::find_if(std::begin(kLayerChildren), std::end(kLayerChildren),
                         [&](const LayerChild& c) { return std::strcmp(c.name, child.name()) == 0; });
        if (kind == std::end(kLayerChildren))
            continue;
        if (kind->field == LayerField::Depth) {
            if (std::optional<double> depth = Number(child))
                layer->m_depth = static_cast<float>(*depth);
            continue;
        }
        std::optional<std::string> word = FirstWord(child);
        if (!word)
            continue;
        // The enumerators do not follow the members' numbering: Third goes to m_text4, and Fourth,
        // Fifth and Sixth go to m_text1, m_text2 and m_text3.
        switch (kind->field) {
        case LayerField::Symbol:
            layer->m_soilSymbol = *word;
            break;
        case LayerField::Name:
            layer->m_soilName = *word;
            break;
        case LayerField::Third:
            layer->m_text4 = *word;
            break;
        case LayerField::Fourth:
            layer->m_text1 = *word;
            break;
        case LayerField::Fifth:
            layer->m_text2 = *word;
            break;
        case LayerField::Sixth:
            layer->m_text3 = *word;
            break;
        // Depth was handled before the switch; the case only makes the enumeration complete.
        case LayerField::Depth:
            break;
        }
    }
    data.layers.push_back(std::move(layer));
}

// Samples and layers are appended in document order, without sorting by depth, and several log
// elements add to the same lists. Of several water levels the last numeric one stays.
void ReadLogBlock(pugi::xml_node block, bool version4, CBoringXmlData& data)
{
    for (pugi::xml_node child = block.first_child(); child; child = child.next_sibling()) {
        if (IsNamed(child, tag::kPenetrationTest)) {
            ReadPenetrationTest(child, version4, data);
        } else if (std::any_of(tag::kSoilLayers.begin(), tag::kSoilLayers.end(),
                               [&](const std::string& name) { return IsNamed(child, name); })) {
            ReadSoilLayer(child, data);
        } else if (IsNamed(child, tag::kWaterBlock)) {
            for (pugi::xml_node item = child.first_child(); item; item = item.next_sibling())
                if (IsNamed(item, tag::kWaterLevel))
                    if (std::optional<double> level = Number(item))
                        data.waterLevelDepth = static_cast<float>(*level);
        }
    }
}

} // namespace

// Takes the first unbroken run of digits and points: "H=12.34m" gives 12.34. Returns -1.0e8f when
// there is no such run or it is not a number, as with a lone point.
float ExtractNumberFromText(std::string_view text)
{
    const std::string cut = CutToUtf16Units(text, kMaxElevationTextUnits);
    auto isNumberChar = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    const size_t begin =
        static_cast<size_t>(std::find_if(cut.begin(), cut.end(), isNumberChar) - cut.begin());
    std::string number;
    for (size_t n = begin; n < cut.size() && isNumberChar(cut[n]) && number.size() < kMaxNumberChars; ++n)
        number += cut[n];
    float value = 0.0f;
    if (Sscanf(number, "%f", &value) != 1)
        return -1.0e8f;
    return value;
}

// Returns the number of samples. 0 means either a failure, which the user has been told of, or a
// file without samples, so a caller must also look at data.layers. Only samples and layers are
// reset at the start; the other members keep the caller's values until the file supplies new ones.
int ImportBoringXml(const std::string& path, CBoringXmlData& data, int traceNumber)
{
    data.samples.clear();
    data.layers.clear();
    std::string bytes;
    // One boring: kMaxSamples samples and kMaxLayers layers, with their texts.
    const FileReadResult why = ReadWholeFileChecked(path, bytes, size_t(64) << 20);
    const bool readable = why == FileReadResult::Ok;
    // The version is needed before the walk, because it decides the unit of every penetration
    // length.
    const bool version4 = readable && IsVersion4(bytes);

    CTextWriter trace(JoinPath(g_currentFolder, Sprintf("OpenXMLFile_%d.txt", traceNumber)));
    trace.Close();

    if (!readable) {
        TellFileCannotBeRead(path, why);
        return 0;
    }
    // The file is read before the DTD is looked for, so that a file at fault says why.
    CRootBuilder built;
    std::string problem;
    XmlReadFault fault = XmlReadFault::None;
    const bool parsed = XmlReadStream(path, built, problem, &fault);
    // A file at fault in a way the user can mend says how; the dialect's message names the DTD.
    if (!parsed && (fault == XmlReadFault::Encoding || fault == XmlReadFault::UndefinedEntity)) {
        UI().Message("The XML file \"" + path + "\" was not read: " +
                     (fault == XmlReadFault::Encoding ? "its encoding is wrong (" + problem + ")" : problem) +
                     ".");
        return 0;
    }
    // A missing DTD refuses the file even when the parse succeeded.
    if (!parsed || !DtdBesideFile(path, bytes)) {
        UI().Message(kLoadFailed);
        return 0;
    }
    bytes.clear();
    try {
        const pugi::xml_node root = built.document.document_element();
        if (root.empty()) {
            UI().Message(kLoadFailed);
            return 0;
        }
        // Declared outside the loop, so every header element works on the same six values, which
        // start at zero.
        std::array<float, 6> position{};
        for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
            if (IsNamed(child, tag::kHeader))
                ReadHeader(child, data, position);
            else if (IsNamed(child, tag::kLog))
                ReadLogBlock(child, version4, data);
        }
    } catch (const std::exception&) {
        // Drops a partly read file's samples and layers, so ImportLogXml sees neither and returns
        // false. Header values already read stay in data.
        data.samples.clear();
        data.layers.clear();
        UI().Message(kLoadFailed);
        return 0;
    }
    return static_cast<int>(data.samples.size());
}

// Returns false when the file gave neither samples nor layers. By then the position, if one was
// read, has already been stored and m_xyGiven cleared; everything else in the log is still
// untouched.
bool ImportLogXml(CLog& log, const std::string& path)
{
    CBoringXmlData data;
    data.latitude = log.m_latitude;
    data.longitude = log.m_longitude;
    const int n = ImportBoringXml(path, data, 0);
    if (data.positionRead) {
        log.m_latitude = data.latitude;
        log.m_longitude = data.longitude;
        log.m_latLonGiven = 1;
    }
    log.m_xyGiven = 0;
    if (n == 0 && data.layers.empty())
        return false;

    log.m_text = data.name;
    // Samples are replaced even by an empty list, whereas the log's old layers stay when the file
    // has none.
    log.m_samples = std::move(data.samples);
    log.m_samplesPresent = n > 0 ? 1 : 0;
    if (!data.layers.empty()) {
        // Runs after the import, when each layer's symbol and name are already filled in.
        for (auto& layer : data.layers)
            layer->SetSoilColor();
        log.m_layers = std::move(data.layers);
        log.m_layersPresent = 1;
    }
    // These display settings are fixed values and overwrite what the log had. The value axis runs
    // from 0 to 50 with a tick every 10, although a sample may reach 1000.
    log.m_poleLength = -1.0f;
    log.m_curveStyle = 3;
    log.m_soilColumnShown = 1;
    log.m_valueMinimum = 0.0f;
    log.m_valueMaximum = 50.0f;
    log.m_valueTick = 10.0f;
    log.m_depthTick = 2.0f;
    log.m_soilColumnWidth = 30;
    log.m_curveWidth = 150;
    log.m_labelFontHeight = 20;
    // The boring's name went to m_text above; m_name is emptied rather than given it.
    log.m_name.clear();
    // data was created for this import, so a water level or elevation absent from the file
    // replaces the log's value with CBoringXmlData's initial one.
    log.m_waterLevelDepth = data.waterLevelDepth;
    log.m_elevationFloat = data.elevation;
    log.m_elevation = data.elevation;
    return true;
}

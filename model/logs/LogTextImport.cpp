// The borehole text file of a log.
#include "model/logs/Log.h"

#include "platform/AtomicFile.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/TextFile.h"
#include "platform/UserInteraction.h"

#include <array>
#include <string_view>

namespace
{

// Reading stops after this many lines, and ImportText then keeps what it has gathered so far.
constexpr int kMaxLines = 1500;
constexpr size_t kMaxLineUnits = 511;
constexpr int kMaxTokens = 5;

// Up to five blank-separated tokens, as "%s%s%s%s%s" takes them: further tokens are not counted.
int SplitTokens(std::string_view line, std::array<std::string, kMaxTokens>& tokens)
{
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    int count = 0;
    size_t pos = 0;
    // Entries past the returned count still hold words of an earlier line, because the caller
    // reuses the array. A token may be used only after its index has been checked against the
    // count.
    while (count < kMaxTokens) {
        pos = line.find_first_not_of(kBlanks, pos);
        if (pos == std::string_view::npos)
            break;
        size_t end = line.find_first_of(kBlanks, pos);
        if (end == std::string_view::npos)
            end = line.size();
        tokens[count++] = std::string(line.substr(pos, end - pos));
        pos = end;
    }
    return count;
}

// A substring match, so "XY:" or "#XY" counts as the key XY. Case matters: "Xy" is not found.
bool Contains(const std::string& token, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (token.find(key) != std::string::npos)
            return true;
    return false;
}

// A number only where the whole pair reads: a key line without both values changes nothing.
bool ReadPair(const std::array<std::string, kMaxTokens>& tokens, int count, double& a, double& b)
{
    double first = 0.0, second = 0.0;
    if (count < 3 || Sscanf(tokens[1], "%lf", &first) != 1 || Sscanf(tokens[2], "%lf", &second) != 1)
        return false;
    a = first;
    b = second;
    return true;
}

// Text that does not read as a number gives 0.0, the value set before the scan.
float ReadFloat(const std::string& token)
{
    float value = 0.0f;
    Sscanf(token, "%f", &value);
    return value;
}

} // namespace

// Each line is sorted first by key word, then by its number of tokens. Samples gather in a local
// vector and replace the old ones only after the loop, because the old ones are still needed for
// their penetration lengths.
bool CLog::ImportText(const std::string& path)
{
    CLineReader file;
    FileReadResult why{};
    // kMaxSamples and kMaxLayers lines and a few keys.
    if (!file.Open(path, TextDecoding::Cp932, size_t(4) << 20, &why)) {
        TellFileCannotBeRead(path, why);
        return false;
    }
    m_layers.clear();
    // Stays at -1.0e8 unless an elevation line with a readable number follows.
    m_elevation = -1.0e8;

    std::vector<CLogSample> samples;
    std::array<std::string, kMaxTokens> tokens;
    std::string line;
    for (int lines = 0; lines < kMaxLines && file.ReadLine(line); ++lines) {
        const int count = SplitTokens(CutToUtf16Units(line, kMaxLineUnits), tokens);
        // Keys are tested before the token counts: "XY 100 200" has three tokens and would
        // otherwise be stored as a layer.
        if (count >= 1 && Contains(tokens[0], {"XY", "xy"})) {
            if (ReadPair(tokens, count, m_x, m_y))
                m_xyGiven = 1;
        } else if (count >= 1 && Contains(tokens[0], {"LATLON", "LatLon", "latlon"})) {
            if (ReadPair(tokens, count, m_latitude, m_longitude))
                m_latLonGiven = 1;
        } else if (count >= 1 && Contains(tokens[0], {"ELEVATION", "Elevation", "elevation"})) {
            double elevation = 0.0;
            if (count >= 2 && Sscanf(tokens[1], "%lf", &elevation) == 1)
                m_elevation = elevation;
        } else if (count == 2) {
            // The file's second number goes first into the sample: "1.5 20" becomes {20, 1.5, 0}.
            samples.push_back({ReadFloat(tokens[1]), ReadFloat(tokens[0]), 0.0f});
        } else if (count == 3) {
            // The soil name has to be a single word. A name of two words makes four tokens, and
            // that ends the reading below.
            auto layer = std::make_unique<CGeologicalDataInformationBoring>();
            layer->m_depth = ReadFloat(tokens[0]);
            layer->m_soilSymbol = tokens[1];
            layer->m_soilName = tokens[2];
            layer->SetSoilColor();
            m_layers.push_back(std::move(layer));
        } else if (count == kMaxTokens) {
            // Of five columns the third and the fifth count, the fifth with its sign turned: "1 2
            // 20 4 -1.5" becomes {20, 1.5, 0}.
            samples.push_back({ReadFloat(tokens[2]), -ReadFloat(tokens[4]), 0.0f});
        } else {
            // A blank line or one of four tokens ends the data without an error; later lines are
            // not read.
            break;
        }
    }

    if (samples.empty() && m_layers.empty()) {
        UI().Message("The file \"" + path + "\" holds no log: no line of a depth and a value, and no layer.");
        return false;
    }
    // The penetration lengths stay those the table held.
    for (size_t k = 0; k < samples.size() && k < m_samples.size(); ++k)
        samples[k].penetration = m_samples[k].penetration;
    m_samples = std::move(samples);
    m_samplesPresent = m_samples.empty() ? 0 : 1;
    m_layersPresent = m_layers.empty() ? 0 : 1;
    // The defaults, with the value axis up to the largest sample in five ticks.
    ResetPlotSettings();
    m_valueMaximum = -1.0e8f;
    for (const CLogSample& s : m_samples)
        m_valueMaximum = std::max(m_valueMaximum, s.value);
    // A largest sample of 50 gives a tick of 10.
    m_valueTick = m_valueMaximum / 5.0f;
    m_depthTick = 5.0f;
    m_text.clear();
    m_name.clear();
    return true;
}

/*
 * Keeps a borehole log's samples, soil layers and plot settings, and converts them to and from the
 * raw and archive records, each of which begins with the flag's part. The writers and readers are
 * mirror images, so a field added to one must be added at the same place in the other. Reading
 * goes into a scratch copy that is moved into the log once complete, so a failure halfway changes
 * nothing. The layers are owned through unique pointers, which is why copying is written out by
 * hand and clones each layer.
 */
#include "model/logs/Log.h"

#include "foundation/helpers/CountedString.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"

#include <algorithm>

namespace
{

// Given to the samples of archive versions below 16, which store no penetration length.
constexpr float kOldPenetrationLength = 30.0f;

// A stored count that this log can hold and the data can still carry at `bytesEach` a piece.
bool CountFits(int32_t count, int capacity, size_t remaining, size_t bytesEach)
{
    // Dividing the remaining bytes, not multiplying the count, rules out overflow. With 100 bytes
    // left at 12 each, up to 8 records pass. The sign is tested first because a negative count
    // would turn into a huge size_t.
    return count >= 0 && count <= capacity && static_cast<size_t>(count) <= remaining / bytesEach;
}

// The vectors are public and can be grown past the capacity. The writers store this limited number
// and loop to it, since the readers refuse a larger count.
size_t Written(size_t held, int capacity)
{
    return std::min(held, static_cast<size_t>(capacity));
}

} // namespace

// Reset overrides several of the member initialisers, for instance curve style 3 in place of 0 and
// the flag's spare switch 0 in place of 1.
CLog::CLog()
{
    Reset();
}

// A new member has to be added to this list by hand, or copies silently take its initialiser. The
// scratch copies in ReadRaw and Load pass through here too.
CLog::CLog(const CLog& other)
    : CFlag(other), m_samplesPresent(other.m_samplesPresent), m_layersPresent(other.m_layersPresent),
      m_name(other.m_name), m_samples(other.m_samples), m_curveStyle(other.m_curveStyle),
      m_soilColumnShown(other.m_soilColumnShown), m_soilColumnWidth(other.m_soilColumnWidth),
      m_curveWidth(other.m_curveWidth), m_valueMinimum(other.m_valueMinimum),
      m_valueMaximum(other.m_valueMaximum), m_valueTick(other.m_valueTick), m_depthTick(other.m_depthTick),
      m_labelFontHeight(other.m_labelFontHeight), m_rangeSet(other.m_rangeSet), m_optionA(other.m_optionA),
      m_optionB(other.m_optionB), m_waterLevelDepth(other.m_waterLevelDepth)
{
    m_layers.reserve(other.m_layers.size());
    for (const auto& layer : other.m_layers)
        m_layers.push_back(std::make_unique<CGeologicalDataInformationBoring>(*layer));
}

CLog& CLog::operator=(const CLog& other)
{
    if (this != &other) {
        // The clone is finished before this log is touched, so an allocation that throws leaves it
        // unchanged; the move then takes over the clone's layers.
        CLog copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The flag's position, elevation, leader angle, text height and visibility are left as they are.
void CLog::Reset()
{
    m_samples.clear();
    m_poleLength = 2.0f;
    m_text.clear();
    m_name.clear();
    ResetPlotSettings();
    m_layers.clear();
    m_samplesPresent = 0;
    m_layersPresent = 0;
    m_optionA = 0;
    m_optionB = 1;
    m_spareSwitch = 0;
    m_waterLevelDepth = -1.0f;
    m_rangeSet = 0;
}

void CLog::ResetPlotSettings()
{
    m_curveStyle = 3;
    m_soilColumnShown = 1;
    m_soilColumnWidth = 30;
    m_curveWidth = 150;
    m_valueMinimum = 0.0f;
    m_valueMaximum = 50.0f;
    m_valueTick = 10.0f;
    m_depthTick = 2.0f;
    m_labelFontHeight = 20;
}

void CLog::WriteRaw(CBinaryWriter& file) const
{
    CFlag::WriteRaw(file);
    WriteFileString(file, m_name);
    const size_t samples = Written(m_samples.size(), kMaxSamples);
    file.WriteInt32(static_cast<int32_t>(samples));
    file.WriteInt32(m_curveStyle);
    // Samples go out field by field, depth first, whereas CLogSample declares value first; writing
    // the struct as a block would swap the two.
    for (size_t k = 0; k < samples; ++k) {
        file.WriteFloat(m_samples[k].depth);
        file.WriteFloat(m_samples[k].value);
        file.WriteFloat(m_samples[k].penetration);
    }
    file.WriteInt32(m_soilColumnShown);
    file.WriteInt32(m_soilColumnWidth);
    file.WriteInt32(m_curveWidth);
    file.WriteInt32(m_labelFontHeight);
    file.WriteFloat(m_valueMinimum);
    file.WriteFloat(m_valueMaximum);
    file.WriteFloat(m_valueTick);
    file.WriteFloat(m_depthTick);
    const size_t layers = Written(m_layers.size(), kMaxLayers);
    file.WriteInt32(static_cast<int32_t>(layers));
    // Each slot is dereferenced without a test, so m_layers must hold no null pointers.
    for (size_t k = 0; k < layers; ++k)
        m_layers[k]->WriteBinary(file);
    file.WriteInt32(m_samplesPresent);
    file.WriteInt32(m_layersPresent);
    file.WriteInt32(m_optionA);
    file.WriteInt32(m_optionB);
    file.WriteFloat(m_waterLevelDepth);
}

// Writes the layout that LoadFields expects from version 25 on, the first with the flag's spare
// number. No version is written here, so the caller's block has to supply a matching one.
void CLog::Store(CArchive& archive) const
{
    CFlag::Store(archive);
    archive.WriteString(m_name);
    const size_t samples = Written(m_samples.size(), kMaxSamples);
    archive << static_cast<int32_t>(samples) << m_curveStyle;
    for (size_t k = 0; k < samples; ++k)
        archive << m_samples[k].depth << m_samples[k].value << m_samples[k].penetration;
    archive << m_soilColumnShown << m_soilColumnWidth << m_curveWidth << m_labelFontHeight;
    archive << m_valueMinimum << m_valueMaximum << m_valueTick << m_depthTick;
    const size_t layers = Written(m_layers.size(), kMaxLayers);
    archive << static_cast<int32_t>(layers);
    for (size_t k = 0; k < layers; ++k)
        m_layers[k]->Store(archive);
    archive << m_samplesPresent << m_layersPresent << m_optionA << m_optionB << m_waterLevelDepth;
}

bool CLog::ReadRawFields(CBinaryReader& file)
{
    int32_t sampleCount = 0;
    // The count is tested only after the curve style has been read, so that Remaining() starts at
    // the first sample; 12 bytes are its three floats.
    if (!CFlag::ReadRawFields(file) || !ReadStringFromFile(&file, m_name) || !file.ReadInt32(sampleCount) ||
        !file.ReadInt32(m_curveStyle) || !CountFits(sampleCount, kMaxSamples, file.Remaining(), 12))
        return false;
    m_samples.assign(static_cast<size_t>(sampleCount), CLogSample{});
    for (CLogSample& s : m_samples)
        if (!file.ReadFloat(s.depth) || !file.ReadFloat(s.value) || !file.ReadFloat(s.penetration))
            return false;
    int32_t layerCount = 0;
    // Four bytes a layer is only a coarse bound that stops an absurd count before the loop; a
    // layer that cannot be read is caught by ReadBinary's result.
    if (!file.ReadInt32(m_soilColumnShown) || !file.ReadInt32(m_soilColumnWidth) ||
        !file.ReadInt32(m_curveWidth) || !file.ReadInt32(m_labelFontHeight) ||
        !file.ReadFloat(m_valueMinimum) || !file.ReadFloat(m_valueMaximum) || !file.ReadFloat(m_valueTick) ||
        !file.ReadFloat(m_depthTick) || !file.ReadInt32(layerCount) ||
        !CountFits(layerCount, kMaxLayers, file.Remaining(), 4))
        return false;
    // The scratch log began as a copy and still holds the old layers, which the new ones would
    // otherwise follow.
    m_layers.clear();
    for (int32_t k = 0; k < layerCount; ++k) {
        auto layer = std::make_unique<CGeologicalDataInformationBoring>();
        if (!layer->ReadBinary(file))
            return false;
        m_layers.push_back(std::move(layer));
    }
    return file.ReadInt32(m_samplesPresent) && file.ReadInt32(m_layersPresent) && file.ReadInt32(m_optionA) &&
           file.ReadInt32(m_optionB) && file.ReadFloat(m_waterLevelDepth);
}

bool CLog::ReadRaw(CBinaryReader& file, int version)
{
    (void)version;
    const size_t start = file.Position();
    // Members outside the record, such as m_rangeSet and the grid column, survive the read because
    // the scratch log starts from this one.
    CLog read(*this);
    if (!read.ReadRawFields(file)) {
        file.Seek(start);
        return false;
    }
    *this = std::move(read);
    return true;
}

void CLog::LoadFields(CArchive& archive, int version)
{
    // Before version 14 only the text stands here; distance, elevation and pole length follow the
    // curve style below, and the flag's other fields keep their former values.
    if (version < 14)
        m_text = archive.ReadString();
    else
        CFlag::LoadFields(archive, version);
    m_name = archive.ReadString();
    int32_t sampleCount = 0;
    archive >> sampleCount >> m_curveStyle;
    if (version < 14)
        archive >> m_distance >> m_elevationFloat >> m_poleLength;
    // Without the penetration length a sample takes 8 bytes, so 96 remaining bytes admit 12
    // samples in version 15 but 8 in version 16.
    const size_t sampleBytes = version >= 16 ? 12 : 8;
    if (!CountFits(sampleCount, kMaxSamples, archive.Reader().Remaining(), sampleBytes))
        throw CArchiveException("borehole log sample count out of range");
    m_samples.assign(static_cast<size_t>(sampleCount), CLogSample{});
    for (CLogSample& s : m_samples) {
        archive >> s.depth >> s.value;
        s.penetration = kOldPenetrationLength;
        if (version >= 16)
            archive >> s.penetration;
    }
    int32_t layerCount = 0;
    archive >> m_soilColumnShown >> m_soilColumnWidth >> m_curveWidth >> m_labelFontHeight;
    archive >> m_valueMinimum >> m_valueMaximum >> m_valueTick >> m_depthTick >> layerCount;
    if (!CountFits(layerCount, kMaxLayers, archive.Reader().Remaining(), 4))
        throw CArchiveException("borehole log layer count out of range");
    m_layers.clear();
    for (int32_t k = 0; k < layerCount; ++k) {
        auto layer = std::make_unique<CGeologicalDataInformationBoring>();
        layer->Load(archive);
        m_layers.push_back(std::move(layer));
    }
    // Versions below 13 store no present flags, so they are derived from the counts. Version 13
    // has the flags but not the options, which then stay as they were.
    if (version < 13) {
        m_samplesPresent = sampleCount > 0 ? 1 : 0;
        m_layersPresent = layerCount > 0 ? 1 : 0;
    } else {
        archive >> m_samplesPresent >> m_layersPresent;
        if (version > 13)
            archive >> m_optionA >> m_optionB;
    }
    if (version >= 15)
        archive >> m_waterLevelDepth;
}

void CLog::Load(CArchive& archive, int version)
{
    // LoadFields throws on a bad count; the exception leaves before the move, and this log keeps
    // its contents.
    CLog read(*this);
    read.LoadFields(archive, version);
    *this = std::move(read);
}

int CLog::Copy(const CLog& other)
{
    if (this == &other)
        return 1;
    CFlag::Copy(other);
    m_samplesPresent = other.m_samplesPresent;
    m_layersPresent = other.m_layersPresent;
    m_name = other.m_name;
    m_samples = other.m_samples;
    m_curveStyle = other.m_curveStyle;
    m_soilColumnShown = other.m_soilColumnShown;
    m_soilColumnWidth = other.m_soilColumnWidth;
    m_curveWidth = other.m_curveWidth;
    m_labelFontHeight = other.m_labelFontHeight;
    m_valueMinimum = other.m_valueMinimum;
    m_valueMaximum = other.m_valueMaximum;
    m_valueTick = other.m_valueTick;
    m_depthTick = other.m_depthTick;
    // Layers already held are reused and overwritten. Growing the vector adds null slots, which
    // the loop fills before copying into them.
    m_layers.resize(other.m_layers.size());
    for (size_t k = 0; k < other.m_layers.size(); ++k) {
        if (!m_layers[k])
            m_layers[k] = std::make_unique<CGeologicalDataInformationBoring>();
        m_layers[k]->Copy(*other.m_layers[k]);
    }
    return 1;
}

float CLog::GetLayerDepth(const std::string& symbol, int mode) const
{
    float result = -1.0e8f;
    // There is no early exit, so the last match wins. A layer's top is the bottom of the one
    // above, or 0 for the first: with bottoms 3, 8, 12 and symbols A, B, B, asking for B gives 8,
    // and with mode 1 at elevation 50 gives 42.
    for (size_t k = 0; k < m_layers.size(); ++k) {
        if (m_layers[k]->m_soilSymbol != symbol)
            continue;
        const float top = k == 0 ? 0.0f : m_layers[k - 1]->m_depth;
        result = mode == 1 ? static_cast<float>(m_elevation) - top : top;
    }
    return result;
}

// A borehole log: a flag that carries the measured log of one boring, up to 1500 depth samples of
// one value (an N-value, a velocity ...) and up to 1500 soil layers (top first, each record's
// depth the layer's bottom), with the settings of its log plot. Depths are below the flag's foot,
// positive downwards, in the model's length unit; penetration lengths in centimetres.
//
// Raw record (model file): the flag's raw record; the name (counted UTF-16LE); sample count and
// curve style (int32); per sample depth, value, penetration length (float32); soil column shown,
// soil column width, curve width, label font height (int32), value minimum, maximum, value tick,
// depth tick (float32); layer count (int32) and each layer's raw record; samples present, layers
// present, option A, option B (int32) and the water level depth (float32). The archive record
// (.geo sections) has the same order after the flag's archive record, with version gates.
//
// Storage grows with what is held. Readers refuse a record whose sample or layer count is
// negative, above its capacity or larger than the bytes that remain; writers write at most the
// capacities.
#pragma once

#include "model/logs/Flag.h"
#include "survey/records/GeologicalDataInformationBoring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CLogSample {
    float value = 0.0f;
    float depth = 0.0f;
    float penetration = 0.0f; // centimetres; no drawing reads it
};

class CLog : public CFlag
{
public:
    static constexpr int kMaxSamples = 1500;
    static constexpr int kMaxLayers = 1500;

    CLog();
    CLog(const CLog& other);
    CLog& operator=(const CLog& other);
    CLog(CLog&&) = default;
    CLog& operator=(CLog&&) = default;

    void WriteRaw(CBinaryWriter& file) const override;
    void Store(CArchive& archive) const override;
    // The version does not change the layout.
    bool ReadRaw(CBinaryReader& file, int version) override;
    // Below 13 the present flags follow the counts; below 14 the flag part is only its text
    // (distance, elevation and pole length come after the curve style); above 13 options A and B;
    // from 15 the water level; from 16 the samples' penetration lengths (30.0 before).
    void Load(CArchive& archive, int version) override;
    using CFlag::Copy;
    // The flag part, the samples, the plot settings and the layers; not the range-set flag,
    // options A and B or the water level.
    virtual int Copy(const CLog& other);

    // No samples or layers, the plot settings' defaults, empty texts, pole length 2.0.
    void Reset();

    // Reads a borehole text file (8-bit, the Japanese code page): key lines "XY x y",
    // "LATLON latitude longitude", "ELEVATION elevation"; data lines of 2 fields (depth, value),
    // 3 fields (a soil layer: bottom depth, symbol, name) or 5 and more (value = field 3,
    // depth = minus field 5). Any other line ends the data, as does the 1500th line. False, with
    // the log unchanged and a message saying why, when the file cannot be read or holds no sample
    // and no layer.
    bool ImportText(const std::string& path);

    // The top depth of the last layer whose symbol equals `symbol` (case-sensitive); with mode 1
    // the elevation of that top (precise elevation minus the depth). -1e8 when no layer matches.
    float GetLayerDepth(const std::string& symbol, int mode) const;

    int SampleCount() const { return static_cast<int>(m_samples.size()); }
    int LayerCount() const { return static_cast<int>(m_layers.size()); }

    int32_t m_samplesPresent = 0;
    int32_t m_layersPresent = 0;
    std::string m_name;
    std::vector<CLogSample> m_samples; // at most kMaxSamples
    // The plot settings; ResetPlotSettings gives their defaults.
    int32_t m_curveStyle = 0; // 0 none; 3 also marks each sample
    int32_t m_soilColumnShown = 0;
    int32_t m_soilColumnWidth = 0; // drawing units
    int32_t m_curveWidth = 0;      // drawing units
    float m_valueMinimum = 0.0f;
    float m_valueMaximum = 0.0f;
    float m_valueTick = 0.0f;
    float m_depthTick = 0.0f;
    int32_t m_labelFontHeight = 0;
    // At most kMaxLayers; no empty slots.
    std::vector<std::unique_ptr<CGeologicalDataInformationBoring>> m_layers;
    int32_t m_rangeSet = 0; // 0: the drawing derives the value range from the samples; not stored
    int32_t m_optionA = 0;
    int32_t m_optionB = 1;
    float m_waterLevelDepth = -1.0f; // negative: none

private:
    // The plot settings' defaults: the curve marking each sample, the soil column shown, values
    // 0 to 50 ticked every 10, depths ticked every 2.
    void ResetPlotSettings();
    bool ReadRawFields(CBinaryReader& file);
    void LoadFields(CArchive& archive, int version);
};

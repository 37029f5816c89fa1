// A data set in the sibling 2D plotting program's .geo form: up to a fixed number of sections,
// each with a curvilinear grid of node positions (x along the section, z elevation) and its cell
// or node values, its plot settings and annotation tables, and its section block (CSection).
// The document's data set holds 1000 columns, 50 rows and 100 sections; the view's 7000, 501
// and 10.
//
// File: header (version, from 22 the Unicode-texts flag, the section count, from 23 an integer
// list), then the per-section settings records, the trailer and, from 20, the section blocks
// (version 19 has the blocks right after the header). Written at version 22, read from any
// version up to 100. Everything little-endian through the archive.
//
// Capacities are checked limits: the tables of a section grow with what it holds, so an empty
// data set costs little whatever its capacity.
#pragma once

#include "model/geosection/Section.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CArchive;
enum class FileReadResult;

// An int32, a count and that many int32 values.
class CIntList
{
public:
    // Throws CArchiveException on a count that is negative or beyond the data.
    void Load(CArchive& archive);
    void Free() { m_values.clear(); }

    int32_t m_first = 0;
    std::vector<int32_t> m_values;
};

class CStrovikData
{
public:
    static constexpr int kWriteVersion = 22;
    static constexpr int kMaxVersion = 100;
    static constexpr int kMaxFileSections = 100;
    static constexpr int kMaxLevels = 37;
    static constexpr int kMaxPoints = 100;
    static constexpr int kMaxMarkers = 500;
    static constexpr int kMaxPolylines = 50;
    static constexpr int kMaxPolylinePoints = 500;
    static constexpr int kMaxLabels = 100;
    static constexpr int kSwitchesInFile = 10;

    // ReadGeoFile's results.
    static constexpr int kRead = 0;
    static constexpr int kNotRead = 1;       // unknown version, damaged or truncated: nothing changed
    static constexpr int kGridTooLarge = -1; // a grid beyond the capacity: nothing changed
    static constexpr int kCannotOpen = 2;    // the path names no file that can be read: nothing changed

    struct Level {
        float value = 0.0f;
        int32_t colour = 0;
    };
    struct Marker {
        int32_t a = 0, b = 0;
        float c = 0.0f, d = 0.0f, e = 0.0f;
        int32_t f = 0;
        float g = 0.0f;
        int32_t h = 1;
    };
    struct Polyline {
        std::array<int32_t, 5> attributes{};
        std::vector<std::array<float, 2>> points; // at most kMaxPolylinePoints
    };
    struct Label {
        float x = 0.0f, z = 0.0f;
        int32_t height = 40;
        int32_t on = 1;
        std::string text = "Enter the text to be plotted";
    };

    // The per-section values of the settings record that the section object does not hold.
    struct SectionSettings {
        int32_t nx = 0;
        int32_t nz = 0;
        // Column line j = 0..nx, row k = 0..nz at j * (nz + 1) + k.
        std::vector<float> nodeX;
        std::vector<float> nodeZ;
        // Cells (nx x nz) or nodes ((nx + 1) x (nz + 1)), column by column.
        std::vector<float> values;
        float valueMaximum = 10000.0f;
        float valueMinimum = -1.0e8f;
        std::array<int32_t, 11> settings{0, 0, -1, -1, -1, 0, -1, 1, 1, 0, 0}; // settings 1 to 11
        std::vector<Level> levels;                                             // at most kMaxLevels
        float axis1Minimum = 0.0f, axis1Maximum = 0.0f, axis1Tick = 10.0f;
        float plotValue1 = 0.0f, plotValue2 = 0.0f;
        int32_t axis1User = 0;
        float axis2Minimum = 0.0f, axis2Maximum = 0.0f, axis2Tick = 10.0f;
        int32_t axis2User = 0;
        int32_t pointListPresent = 0;
        std::vector<std::array<float, 2>> points; // at most kMaxPoints
        std::vector<Marker> markers;              // at most kMaxMarkers
        int32_t markerSpare = -1;
        std::vector<Polyline> polylines; // at most kMaxPolylines
        int32_t polylineSpare = -1;
        std::vector<Label> labels; // at most kMaxLabels
        int32_t labelSpare = -1;
        int32_t perSectionNumber = 0;
        int32_t levelColoursPresent = 0;
        std::array<std::array<int32_t, 6>, kMaxLevels> levelColours{};
        int32_t sectionSwitch = 1;

        SectionSettings();
        // Sizes the grid tables for nx by nz (values for the value location); held values keep
        // their index, new ones are 0.
        void SetGridSize(int columns, int rows, int valueLocation);
        size_t ValueCount(int valueLocation) const;
    };

    CStrovikData() = default;
    virtual ~CStrovikData() = default;
    CStrovikData(const CStrovikData&) = delete;
    CStrovikData& operator=(const CStrovikData&) = delete;

    // Creates the section slots with the grid capacity; cells 1.0, column positions 0, nx = nz = 0.
    void Allocate(int columns, int rows, int sections);
    // Settings-record defaults for the first n sections, the trailer's defaults; no sections held.
    virtual void SetDefaults(int n);

    // Reads a .geo file's bytes into the sections from `start` on. The range tables (when they
    // have the entry) receive each section's node x maximum, minimum, z maximum and minimum. The
    // data set changes only on kRead; every other result leaves it and the tables as they were.
    int ReadGeoFile(CBinaryReader& file, int start, std::span<float> xMaximum, std::span<float> xMinimum,
                    std::span<float> zMaximum, std::span<float> zMinimum);
    // The same from a file; kCannotOpen when it cannot be loaded. Given `why`, the reason goes
    // there and nothing is told; without it a file too large or beyond memory is told.
    int ReadGeoFile(const std::string& path, int start, std::span<float> xMaximum, std::span<float> xMinimum,
                    std::span<float> zMaximum, std::span<float> zMinimum, FileReadResult* why = nullptr);
    // Writes the file whole through a temporary file; false (the old file kept) when it fails.
    bool WriteGeoFile(const std::string& path);
    void WriteGeoStream(CArchive& archive);

    int ColumnCapacity() const { return m_columnCapacity; }
    int RowCapacity() const { return m_rowCapacity; }
    int SectionCapacity() const { return m_sectionCapacity; }
    CSection& Section(int s) { return *m_sections[s]; }
    SectionSettings& Settings(int s) { return m_settings[s]; }

    int32_t m_unicodeTexts = 1;
    int32_t m_sectionCount = 0;
    int32_t m_currentSection = 0;
    float m_defaultValueMinimum = -1.0e8f;
    float m_valueA = 10.0f;
    float m_valueB = 1.0f;
    int32_t m_valueC = -1;
    int32_t m_valueD = 0;
    int32_t m_valueE = 1;
    int32_t m_valueF = 1;
    int32_t m_valueG = 0;
    int32_t m_valueH = 0;
    int32_t m_valueI = 1;
    int32_t m_language = 0;

private:
    int m_columnCapacity = 0;
    int m_rowCapacity = 0;
    int m_sectionCapacity = 0;
    std::vector<std::unique_ptr<CSection>> m_sections;
    std::vector<SectionSettings> m_settings;

    void StoreRecord(CArchive& archive, int s);
};

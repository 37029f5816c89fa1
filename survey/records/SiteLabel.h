// The site record of one survey line of a section data set: the site's plan position and plan
// grid cell, its layer count, the depth range below the surface within which the line's values
// are reliable (-1 while not set), its names and a few carried values.
//
// Names hold at most 255 UTF-16 units (the 256-unit fields of the suite's records); readers cut
// longer names.
//
// Forms: a versioned text form inside section text files, and a raw form inside the .md3 file.
#pragma once

#include <cstdint>
#include <string>

class CBinaryReader;
class CBinaryWriter;
class CLineReader;
class CTextWriter;

class CSiteLabel
{
public:
    static constexpr size_t kMaxNameUnits = 255;
    static constexpr int32_t kRawVersion = 11;
    // The first text-form version whose record line carries the id.
    static constexpr int kTextIdVersion = 18;

    CSiteLabel() = default;
    // Back to the initial values.
    void Init() { *this = CSiteLabel(); }

    // The record line and the site-name line. Each name is written up to its first tab or line
    // feed. From version 18 on the id is written before the line name, where the reader of those
    // versions expects it.
    void WriteText(CTextWriter& file, int version) const;
    // Reads the label in the layout of the given file version. 1, or 0 when the text ended first
    // (fields parsed before the end keep their values). A site name read from its own line keeps
    // its line end.
    int ReadText(CLineReader& file, int version);

    void WriteRaw(CBinaryWriter& file) const;
    // 1; 0, with the label unchanged, when the record is damaged or runs past the data.
    int ReadRaw(CBinaryReader& file);

    int32_t m_id = -1;
    std::string m_siteName = "SiteName";
    std::string m_lineName = "Name";
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_valueC = 0.0f;
    double m_minimumReliableDepth = -1.0;
    double m_maximumReliableDepth = -1.0;
    float m_valueD = -1.0f;
    int32_t m_wordG = 0;
    float m_valueH = -1.0f;
    int32_t m_cellI = 0;
    int32_t m_cellJ = 0;
    double m_valueA = 0.0;
    double m_valueB = 0.0;
    double m_valueE = 0.1;
    double m_valueF = 20.0;
    int32_t m_layerCount = 0;
    int32_t m_wordK = 0;
    int32_t m_wordL = 0;
    int32_t m_wordM = 0;
};

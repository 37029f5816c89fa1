// One soil or rock layer of a boring: its texts (soil symbol, soil name, texts 1 to 9), a value,
// two display colours (RGB, 0..255 by convention) and ten carried integers.
//
// Forms: a binary form (the model file's counted UTF-16LE strings) and an archive form (the
// archive's strings) with the same field order and no version gates (the version is a plain
// field); a four-line text form that carries only version, value, colours and texts 1 to 4 with
// symbol and name; a copy. Line 4 of the text form separates its six texts by commas, so a comma
// inside a text moves the fields after it (a limit of the format that the suite's files share);
// its sixth field keeps the blank the writer puts before the line end.
//
// The soil class letter comes from the symbol, or from the Japanese name when there is no symbol,
// and picks colour 1 when the shared key holds no colour for the symbol.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;
class CLineReader;
class CTextWriter;

// "C", "G", "S", "R", "O", "L", "B" or empty, from the symbol's first two characters
// (case-sensitive).
std::string GetSoilCode(const std::string& symbol);
// "G", "S", "C", "O", "L", "B" or empty, from the Japanese word the name ends with.
std::string GetSoilCodeJapanese(const std::string& name);

class CGeologicalDataInformation
{
public:
    // Longest text field and line of the text form, in UTF-16 units; longer ones are cut.
    static constexpr size_t kMaxTextFieldUnits = 255;
    static constexpr size_t kMaxTextLineUnits = 1023;

    virtual ~CGeologicalDataInformation() = default;

    virtual void WriteBinary(CBinaryWriter& file) const;
    virtual void WriteText(CTextWriter& file) const;
    virtual void Store(CArchive& archive) const;
    // False, with the record and the read position unchanged, when the data ends inside the
    // record or a string is damaged.
    virtual bool ReadBinary(CBinaryReader& file);
    // False, with the record unchanged, when the text ends before the record's last line.
    virtual bool ReadText(CLineReader& file);
    // Throws CArchiveException, with the record unchanged, when the data ends or is damaged.
    virtual void Load(CArchive& archive);
    // Value, colour 1, texts 1 to 4, symbol and name.
    virtual void Copy(const CGeologicalDataInformation& other);

    // Colour 1 from the shared values "SOIL_COLOR_<symbol>_RED", "_GREEN" and "_BLUE" when all
    // three are stored, else from the class letter; false when the letter has no colour (grey).
    bool SetSoilColor();

    int32_t m_version = 1;
    float m_value = 0.0f;
    std::array<int32_t, 3> m_color1{255, 255, 255};
    std::array<int32_t, 3> m_color2{255, 255, 255};
    std::string m_soilSymbol;
    std::string m_soilName;
    std::string m_text4;
    std::string m_text1;
    std::string m_text2;
    std::string m_text3;
    // Never set by this system, only carried by the binary and archive forms.
    std::array<int32_t, 10> m_integers{};
    std::array<std::string, 5> m_texts5To9;

protected:
    void WriteFields(CBinaryWriter& file) const;
    void StoreFields(CArchive& archive) const;
    bool ReadFields(CBinaryReader& file);
    void LoadFields(CArchive& archive);
    bool ReadTextLines(CLineReader& file);
    // The next line of the text form, cut to kMaxTextLineUnits; false at the end.
    static bool ReadTextLine(CLineReader& file, std::string& line);
};

/*
 * Derives a soil class letter from a symbol or a Japanese name, picks a display colour from it,
 * and converts a layer record to and from binary, archive and text forms. The protected field
 * helpers do the actual transfer, and the public readers run them on a copy that replaces the
 * record only on success. The four binary and archive helpers must keep an identical field order,
 * since the data holds no field tags.
 */
#include "survey/records/GeologicalDataInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"
#include "platform/BinaryStream.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <string_view>

namespace
{

bool EndsWith(const std::u16string& text, std::u16string_view word)
{
    // The length test comes first because the unsigned subtraction would wrap for a text shorter
    // than the word.
    return text.size() >= word.size() && std::u16string_view(text).substr(text.size() - word.size()) == word;
}

struct ClassColour {
    char letter;
    int32_t red, green, blue;
};

// Classes R, O and L have no entry, so SetSoilColor gives them grey unless a stored colour exists.
constexpr ClassColour kClassColours[] = {
    {'G', 255, 128, 0},
    {'S', 255, 255, 128},
    {'C', 128, 255, 255},
    {'B', 128, 64, 64},
};

} // namespace

std::string GetSoilCode(const std::string& symbol)
{
    // Converted to UTF-16 so that indexing yields characters rather than UTF-8 bytes. A missing
    // unit becomes NUL, which matches none of the letters below.
    const std::u16string units = Utf8ToUtf16(symbol);
    const char16_t f = units.size() > 0 ? units[0] : u'\0';
    const char16_t s = units.size() > 1 ? units[1] : u'\0';
    if (f == u'C' || f == u'M')
        return "C";
    if (f == u'G')
        return "G";
    // The order of tests decides mixed symbols: "GS" has already returned G and "MS" C, while "OS"
    // gives S here because the second letter is examined before O is considered.
    if (f == u'S' || s == u'S')
        return "S";
    if (f == u'R' || s == u'R')
        return "R";
    if (f == u'O')
        return "O";
    if (f == u'L')
        return "L";
    if (f == u'B')
        return "B";
    return "";
}

std::string GetSoilCodeJapanese(const std::string& name)
{
    const std::u16string units = Utf8ToUtf16(name);
    // Only the ending counts, as the main soil word comes last in the name: "砂礫" gives G although
    // it begins with the word for sand, and "砂質シルト" gives C.
    if (EndsWith(units, u"礫"))
        return "G";
    if (EndsWith(units, u"砂"))
        return "S";
    if (EndsWith(units, u"シルト") || EndsWith(units, u"粘性土"))
        return "C";
    if (EndsWith(units, u"有機質土"))
        return "O";
    if (EndsWith(units, u"ローム"))
        return "L";
    if (EndsWith(units, u"盛土"))
        return "B";
    return "";
}

bool CGeologicalDataInformation::SetSoilColor()
{
    const std::string code =
        !m_soilSymbol.empty() ? GetSoilCode(m_soilSymbol) : GetSoilCodeJapanese(m_soilName);

    // The symbol goes into the value names as stored; the settings store keeps names as opaque
    // data, so no symbol can reach anything but a value of the shared key.
    const std::string prefix = "SOIL_COLOR_" + m_soilSymbol + "_";
    int red = 0, green = 0, blue = 0;
    // A partly stored colour counts as none: with red and green alone the sum is 2 and the class
    // letter decides.
    const int present = GetAppRegistryInt(prefix + "RED", red) + GetAppRegistryInt(prefix + "GREEN", green) +
                        GetAppRegistryInt(prefix + "BLUE", blue);
    if (present == 3) {
        m_color1 = {red, green, blue};
        return true;
    }
    // An unknown class is an empty string, so the size is checked before code[0] is read.
    if (code.size() == 1) {
        for (const ClassColour& c : kClassColours) {
            if (c.letter == code[0]) {
                m_color1 = {c.red, c.green, c.blue};
                return true;
            }
        }
    }
    // Colour 1 is overwritten on this path too; false tells the caller that grey is a fallback,
    // not that nothing changed.
    m_color1 = {150, 150, 150};
    return false;
}

// Not virtual, so a derived record can write these fields and append its own. Symbol and name go
// between text 3 and text 4, which differs from the declaration order in the class.
void CGeologicalDataInformation::WriteFields(CBinaryWriter& file) const
{
    file.WriteInt32(m_version);
    file.WriteFloat(m_value);
    for (int32_t c : m_color1)
        file.WriteInt32(c);
    for (int32_t c : m_color2)
        file.WriteInt32(c);
    for (const std::string* text : {&m_text1, &m_text2, &m_text3, &m_soilSymbol, &m_soilName, &m_text4})
        WriteFileString(file, *text);
    for (int32_t v : m_integers)
        file.WriteInt32(v);
    for (const std::string& text : m_texts5To9)
        WriteFileString(file, text);
}

void CGeologicalDataInformation::StoreFields(CArchive& archive) const
{
    archive << m_version << m_value;
    for (int32_t c : m_color1)
        archive << c;
    for (int32_t c : m_color2)
        archive << c;
    for (const std::string* text : {&m_text1, &m_text2, &m_text3, &m_soilSymbol, &m_soilName, &m_text4})
        archive.WriteString(*text);
    for (int32_t v : m_integers)
        archive << v;
    for (const std::string& text : m_texts5To9)
        archive.WriteString(text);
}

bool CGeologicalDataInformation::ReadFields(CBinaryReader& file)
{
    // Once a read fails, ok stops every later read, but the fields read before it are already
    // overwritten. That is why callers run this on a copy.
    bool ok = file.ReadInt32(m_version) && file.ReadFloat(m_value);
    for (int32_t& c : m_color1)
        ok = ok && file.ReadInt32(c);
    for (int32_t& c : m_color2)
        ok = ok && file.ReadInt32(c);
    for (std::string* text : {&m_text1, &m_text2, &m_text3, &m_soilSymbol, &m_soilName, &m_text4})
        ok = ok && ReadStringFromFile(&file, *text);
    for (int32_t& v : m_integers)
        ok = ok && file.ReadInt32(v);
    for (std::string& text : m_texts5To9)
        ok = ok && ReadStringFromFile(&file, text);
    return ok;
}

void CGeologicalDataInformation::LoadFields(CArchive& archive)
{
    // There is no status to pass on here: a failure leaves by exception, and Load's copy is then
    // discarded.
    archive >> m_version >> m_value;
    for (int32_t& c : m_color1)
        archive >> c;
    for (int32_t& c : m_color2)
        archive >> c;
    for (std::string* text : {&m_text1, &m_text2, &m_text3, &m_soilSymbol, &m_soilName, &m_text4})
        *text = archive.ReadString();
    for (int32_t& v : m_integers)
        archive >> v;
    for (std::string& text : m_texts5To9)
        text = archive.ReadString();
}

bool CGeologicalDataInformation::ReadTextLine(CLineReader& file, std::string& line)
{
    if (!file.ReadLine(line))
        return false;
    line = CutToUtf16Units(line, kMaxTextLineUnits);
    return true;
}

bool CGeologicalDataInformation::ReadTextLines(CLineReader& file)
{
    std::string line;
    if (!ReadTextLine(file, line))
        return false;
    // The scan result is not examined: a line without a number still counts as read and leaves the
    // field at its previous value.
    Sscanf(line, "%d", &m_version);
    if (!ReadTextLine(file, line))
        return false;
    Sscanf(line, "%f", &m_value);
    if (!ReadTextLine(file, line))
        return false;
    Sscanf(line, "%d%d%d%d%d%d", &m_color1[0], &m_color1[1], &m_color1[2], &m_color2[0], &m_color2[1],
           &m_color2[2]);
    if (!ReadTextLine(file, line))
        return false;
    // Five fields up to a comma each, the sixth the rest of the line (further commas included).
    std::string* fields[] = {&m_text1, &m_text2, &m_text3, &m_soilSymbol, &m_soilName, &m_text4};
    std::string_view rest = line;
    for (size_t i = 0; i < std::size(fields); ++i) {
        std::string_view field = rest;
        if (i + 1 < std::size(fields)) {
            const size_t comma = rest.find(',');
            // Without a comma, substr takes all that is left and rest becomes empty. So "a,b" sets
            // text 1 to "a" and text 2 to "b" and empties the other four, while in
            // "a,b,c,GS,sand,x,y" text 4 becomes "x,y".
            field = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        *fields[i] = CutToUtf16Units(field, kMaxTextFieldUnits);
    }
    return true;
}

void CGeologicalDataInformation::WriteBinary(CBinaryWriter& file) const
{
    WriteFields(file);
}

void CGeologicalDataInformation::WriteText(CTextWriter& file) const
{
    file.Printf("%d \n", m_version);
    // Six decimals are kept, so a value such as 0.0000001 comes back from the text form as 0.
    file.Printf("%f \n", m_value);
    file.Printf("%d %d %d %d %d %d \n", m_color1[0], m_color1[1], m_color1[2], m_color2[0], m_color2[1],
                m_color2[2]);
    file.Printf("%s,%s,%s,%s,%s,%s \n", m_text1.c_str(), m_text2.c_str(), m_text3.c_str(),
                m_soilSymbol.c_str(), m_soilName.c_str(), m_text4.c_str());
}

void CGeologicalDataInformation::Store(CArchive& archive) const
{
    StoreFields(archive);
}

bool CGeologicalDataInformation::ReadBinary(CBinaryReader& file)
{
    // Remembered so that a failed read can be undone in the stream as well as in the record.
    const size_t start = file.Position();
    CGeologicalDataInformation read(*this);
    if (!read.ReadFields(file)) {
        file.Seek(start);
        return false;
    }
    *this = std::move(read);
    return true;
}

bool CGeologicalDataInformation::ReadText(CLineReader& file)
{
    // Starting from the current record keeps the ten integers and texts 5 to 9, which the text
    // form does not carry.
    CGeologicalDataInformation read(*this);
    if (!read.ReadTextLines(file))
        return false;
    *this = std::move(read);
    return true;
}

void CGeologicalDataInformation::Load(CArchive& archive)
{
    CGeologicalDataInformation read(*this);
    read.LoadFields(archive);
    *this = std::move(read);
}

// Narrower than assignment: version, colour 2, the integers and texts 5 to 9 keep the target's
// values.
void CGeologicalDataInformation::Copy(const CGeologicalDataInformation& other)
{
    m_value = other.m_value;
    m_color1 = other.m_color1;
    m_text1 = other.m_text1;
    m_text2 = other.m_text2;
    m_text3 = other.m_text3;
    m_text4 = other.m_text4;
    m_soilSymbol = other.m_soilSymbol;
    m_soilName = other.m_soilName;
}

/*
 * Converts a site label to and from its two stored forms. The text form is a record line whose
 * layout depends on the file version, followed in newer versions by a line for the site name; its
 * fields pass through a RecordLine so that one set of copies serves the five layouts. The raw form
 * is a fixed sequence of fields that WriteRaw and ReadRaw must walk in the same order. ReadText
 * may leave a label partly updated, whereas ReadRaw replaces it as a whole or not at all.
 */
#include "survey/records/SiteLabel.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/StringHelpers.h"
#include "platform/BinaryStream.h"
#include "platform/Encoding.h"
#include "platform/Format.h"
#include "platform/TextFile.h"

#include <vector>

namespace
{

std::string CutName(std::string_view text)
{
    return CutToUtf16Units(text, CSiteLabel::kMaxNameUnits);
}

// The fields of the record line, each in its stored width.
struct RecordLine {
    // The members are grouped by type, and the initialiser in ReadText follows this order, not
    // that of the line: c and d come before a and b.
    float x, y, c, d;
    double a, b, e, f, minDepth, maxDepth;
    int32_t i, j, layers, id;
};

} // namespace

void CSiteLabel::WriteText(CTextWriter& file, int version) const
{
    file.Printf("%f %f %f %f %f %f %d %d %d %lf %lf %lf %lf ", m_x, m_y, m_valueA, m_valueB, m_valueC,
                m_valueD, m_cellI, m_cellJ, m_layerCount, m_valueE, m_valueF, m_minimumReliableDepth,
                m_maximumReliableDepth);
    if (version >= kTextIdVersion)
        file.Printf("%d ", m_id);
    file.Printf("%s\n", GetTextBeforeTab(m_lineName).c_str());
    // A site name read from its own line still ends in a line feed. The cut takes it off, so the
    // line gets a single line end.
    file.Printf("%s\n", GetTextBeforeTab(m_siteName).c_str());
}

int CSiteLabel::ReadText(CLineReader& file, int version)
{
    std::string line;
    if (!file.ReadLine(line))
        return 0;
    // A word can be no longer than the line.
    std::vector<char> lineName(line.size() + 1, '\0');
    std::vector<char> siteName(line.size() + 1, '\0');
    // Starting from the current values means that fields absent from a layout survive the copies
    // back. A version 12 line has no a, b or layer count, so those three members come out as they
    // went in.
    RecordLine r{m_x,
                 m_y,
                 m_valueC,
                 m_valueD,
                 m_valueA,
                 m_valueB,
                 m_valueE,
                 m_valueF,
                 m_minimumReliableDepth,
                 m_maximumReliableDepth,
                 m_cellI,
                 m_cellJ,
                 m_layerCount,
                 m_id};
    int n = 0;
    // Number of fields before the line name in the chosen layout, and whether the site name
    // follows on the same line.
    int fieldsBeforeName = 0;
    bool siteOnSameLine = false;
    // Newer layouts come first, so each branch needs only its lower bound: 16 falls to the branch
    // for 15 and up, 14 to the one for 13 and up, and 11 or less to the last. A change to a format
    // string must go with its fieldsBeforeName.
    if (version >= 18) {
        fieldsBeforeName = 14;
        n = Sscanf(line, "%f%f%lf%lf%f%f%d%d%d%lf%lf%lf%lf%d%s", &r.x, &r.y, &r.a, &r.b, &r.c, &r.d, &r.i,
                   &r.j, &r.layers, &r.e, &r.f, &r.minDepth, &r.maxDepth, &r.id, lineName.data());
    } else if (version == 17) {
        fieldsBeforeName = 13;
        n = Sscanf(line, "%f%f%lf%lf%f%f%d%d%d%lf%lf%lf%lf%s", &r.x, &r.y, &r.a, &r.b, &r.c, &r.d, &r.i, &r.j,
                   &r.layers, &r.e, &r.f, &r.minDepth, &r.maxDepth, lineName.data());
    } else if (version >= 15) {
        fieldsBeforeName = 9;
        n = Sscanf(line, "%f%f%lf%lf%f%f%d%d%d%s", &r.x, &r.y, &r.a, &r.b, &r.c, &r.d, &r.i, &r.j, &r.layers,
                   lineName.data());
    } else if (version >= 13) {
        fieldsBeforeName = 8;
        siteOnSameLine = true;
        n = Sscanf(line, "%f%f%lf%lf%f%f%d%d%s%s", &r.x, &r.y, &r.a, &r.b, &r.c, &r.d, &r.i, &r.j,
                   lineName.data(), siteName.data());
    } else if (version == 12) {
        fieldsBeforeName = 6;
        siteOnSameLine = true;
        n = Sscanf(line, "%f%f%f%f%d%d%s%s", &r.x, &r.y, &r.c, &r.d, &r.i, &r.j, lineName.data(),
                   siteName.data());
    } else {
        fieldsBeforeName = 4;
        siteOnSameLine = true;
        n = Sscanf(line, "%f%f%f%f%s%s", &r.x, &r.y, &r.c, &r.d, lineName.data(), siteName.data());
    }
    // Sscanf fills fields in order and stops at the first that does not parse, so the copies
    // below take exactly the fields it assigned.
    m_x = r.x;
    m_y = r.y;
    m_valueA = r.a;
    m_valueB = r.b;
    m_valueC = r.c;
    m_valueD = r.d;
    m_cellI = r.i;
    m_cellJ = r.j;
    m_layerCount = r.layers;
    m_valueE = r.e;
    m_valueF = r.f;
    m_minimumReliableDepth = r.minDepth;
    m_maximumReliableDepth = r.maxDepth;
    m_id = r.id;
    // The count includes the names, so exceeding fieldsBeforeName means that the line name was
    // read. In version 14, "1 2 0 0 3 4 5 6 L1 S1" gives n = 10: above 8 sets the line name, above
    // 9 the site name. Names that were not reached keep their old text.
    if (n > fieldsBeforeName)
        m_lineName = CutName(lineName.data());
    if (siteOnSameLine) {
        if (n > fieldsBeforeName + 1)
            m_siteName = CutName(siteName.data());
        return 1;
    }
    std::string site;
    if (!file.ReadLine(site))
        return 0;
    // The name line as read, its line end included.
    m_siteName = CutName(site + "\n");
    return 1;
}

void CSiteLabel::WriteRaw(CBinaryWriter& file) const
{
    // Nothing in the record marks the fields, so their order is the format, and a change here
    // needs the same change in ReadRaw. It is not the text order: the two reliable depths stand
    // between m_valueC and m_valueD.
    file.WriteInt32(kRawVersion);
    file.WriteInt32(m_id);
    WriteFileString(file, m_siteName);
    WriteFileString(file, m_lineName);
    file.WriteFloat(m_x);
    file.WriteFloat(m_y);
    file.WriteFloat(m_valueC);
    file.WriteDouble(m_minimumReliableDepth);
    file.WriteDouble(m_maximumReliableDepth);
    file.WriteFloat(m_valueD);
    file.WriteInt32(m_wordG);
    file.WriteFloat(m_valueH);
    file.WriteInt32(m_cellI);
    file.WriteInt32(m_cellJ);
    file.WriteDouble(m_valueA);
    file.WriteDouble(m_valueB);
    file.WriteDouble(m_valueE);
    file.WriteDouble(m_valueF);
    file.WriteInt32(m_layerCount);
    file.WriteInt32(m_wordK);
    file.WriteInt32(m_wordL);
    file.WriteInt32(m_wordM);
}

int CSiteLabel::ReadRaw(CBinaryReader& file)
{
    int32_t version = 0;
    if (!file.ReadInt32(version))
        return 0;
    // The fields go into a copy, so a record that breaks off halfway leaves this label alone. The
    // && chain stops at the first failed read.
    CSiteLabel read(*this);
    bool ok = file.ReadInt32(read.m_id) && ReadStringFromFile(&file, read.m_siteName) &&
              ReadStringFromFile(&file, read.m_lineName) && file.ReadFloat(read.m_x) &&
              file.ReadFloat(read.m_y) && file.ReadFloat(read.m_valueC) &&
              file.ReadDouble(read.m_minimumReliableDepth) && file.ReadDouble(read.m_maximumReliableDepth) &&
              file.ReadFloat(read.m_valueD) && file.ReadInt32(read.m_wordG) &&
              file.ReadFloat(read.m_valueH) && file.ReadInt32(read.m_cellI) && file.ReadInt32(read.m_cellJ) &&
              file.ReadDouble(read.m_valueA) && file.ReadDouble(read.m_valueB) &&
              file.ReadDouble(read.m_valueE) && file.ReadDouble(read.m_valueF) &&
              file.ReadInt32(read.m_layerCount) && file.ReadInt32(read.m_wordK) &&
              file.ReadInt32(read.m_wordL) && file.ReadInt32(read.m_wordM);
    if (!ok)
        return 0;
    // Cut only after the whole record has been read, so that names set from a file keep to
    // kMaxNameUnits.
    read.m_siteName = CutName(read.m_siteName);
    read.m_lineName = CutName(read.m_lineName);
    *this = std::move(read);
    return 1;
}

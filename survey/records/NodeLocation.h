// A node of a survey line: a location record whose forms also carry the node value (float32),
// and whose distance along the line (m_distance) is kept in memory only and never copied.
#pragma once

#include "survey/records/Location.h"

class CNodeLocation : public CLocation
{
public:
    // One line "%lf%lf%f" into x, y and value: the number of fields read, or -1 at the end.
    int ReadText(CLineReader& file) override;
    void Load(CArchive& archive, int version, int xyAsFloat) override;
    // The byte count of the value as read (4), or less when the data ended inside the record.
    int ReadRaw(CBinaryReader& file, int version, int xyAsFloat) override;
    // "%f %f %f\n" with x, y and value.
    void WriteText(CTextWriter& file) const override;
    void Store(CArchive& archive) const override;
    void WriteRaw(CBinaryWriter& file) const override;
    using CLocation::Copy;
    // Coordinates, elevation and value; not the distance.
    virtual void Copy(const CNodeLocation& other);
};

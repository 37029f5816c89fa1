// The base of the objects that a .geo section draws (flags and borehole logs): no data, only
// their stored forms, a raw record in the model file and an archive record in the .geo file.
#pragma once

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CStrovikDrawingObject
{
public:
    virtual ~CStrovikDrawingObject() = default;

    virtual void WriteRaw(CBinaryWriter& file) const = 0;
    virtual void Store(CArchive& archive) const = 0;
    // False, with the object and the read position unchanged, when the record is damaged.
    virtual bool ReadRaw(CBinaryReader& file, int version) = 0;
    // Throws CArchiveException, with the object unchanged, when the record is damaged.
    virtual void Load(CArchive& archive, int version) = 0;
};

// A soil layer of a boring with the depth of its bottom (float32, metres below the top), stored
// after every field of the layer record in each form (text: a fifth line).
#pragma once

#include "survey/records/GeologicalDataInformation.h"

class CGeologicalDataInformationBoring : public CGeologicalDataInformation
{
public:
    void WriteBinary(CBinaryWriter& file) const override;
    void WriteText(CTextWriter& file) const override;
    void Store(CArchive& archive) const override;
    bool ReadBinary(CBinaryReader& file) override;
    bool ReadText(CLineReader& file) override;
    void Load(CArchive& archive) override;
    using CGeologicalDataInformation::Copy;
    // The layer's copy and the depth.
    virtual void Copy(const CGeologicalDataInformationBoring& other);

    float m_depth = 0.0f;
};

// How the survey data were acquired: operator, date ("%Y/%m/%d", today's for a new record),
// method and instrument, and a further text that only the stored forms carry. Defaults are
// Japanese for language 1, English otherwise; the user's saved values (profile section
// "General") win over them, except for the date.
#pragma once

#include <array>
#include <string>

class CArchive;
class CBinaryReader;
class CBinaryWriter;

class CAcquisitionInformation
{
public:
    explicit CAcquisitionInformation(int language = 0);
    virtual ~CAcquisitionInformation() = default;
    CAcquisitionInformation(const CAcquisitionInformation&) = default;
    CAcquisitionInformation& operator=(const CAcquisitionInformation&) = default;

    // Records of version 30 and older have no further text. Load throws CArchiveException and
    // ReadFile returns false on damaged data; either way the record is left unchanged.
    // Archive form (.geo).
    virtual void Load(CArchive& ar, int version);
    virtual void Store(CArchive& ar) const;
    // .md3 form.
    virtual bool ReadFile(CBinaryReader& file, int version);
    virtual void WriteFile(CBinaryWriter& file) const;

    // Operator, date, method and instrument as the defaults of new records.
    void SaveDefaults() const;

    std::string m_operator;
    std::string m_acquisitionDate;
    std::string m_furtherText;
    std::string m_method;
    std::string m_instrument;

    // The version from which the further text is stored.
    static constexpr int kFurtherTextVersion = 31;

private:
    // Each stored form's texts in its order. The two forms hold the same fields today; each has its
    // own list, so that a field joins one form without joining the other by accident.
    std::array<std::string*, 5> ArchiveTexts();
    std::array<const std::string*, 5> ArchiveTexts() const;
    std::array<std::string*, 5> FileTexts();
    std::array<const std::string*, 5> FileTexts() const;
};

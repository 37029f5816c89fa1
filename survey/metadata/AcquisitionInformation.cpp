/*
 * Builds an acquisition record from language defaults and profile values, and moves its five texts
 * to and from two stored forms. The list functions fix the order of the texts, and the reader and
 * writer of a form walk the same list, so they stay in step. Both readers gather everything in
 * local strings first and touch the members only after the last read has succeeded.
 */
#include "survey/metadata/AcquisitionInformation.h"

#include "foundation/helpers/CountedString.h"
#include "foundation/helpers/Settings.h"
#include "platform/Archive.h"

#include <ctime>

namespace
{

const char* const kSection = "General";

std::string Today()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[64];
    // strftime returns 0 when the text does not fit. A date such as 2024/03/07 needs 10 characters
    // and a terminator, so 64 leaves ample room.
    if (localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%Y/%m/%d", &local) == 0)
        return {};
    return text;
}

} // namespace

CAcquisitionInformation::CAcquisitionInformation(int language)
{
    if (language == 1) {
        m_operator = "測定者名";
        m_method = "測定方法";
        m_instrument = "測定器";
    } else {
        m_operator = "Operator";
        m_method = "Method";
        m_instrument = "Instrument";
    }
    m_acquisitionDate = Today();
    // The language default set above is passed as the fallback, so these reads must follow the
    // branch.
    m_operator = GetProfileString(kSection, "Acquisition_sOperator", m_operator);
    m_method = GetProfileString(kSection, "Acquisition_sMethod", m_method);
    m_instrument = GetProfileString(kSection, "Acquisition_sInstrument", m_instrument);
}

std::array<std::string*, 5> CAcquisitionInformation::ArchiveTexts()
{
    return {&m_operator, &m_acquisitionDate, &m_furtherText, &m_method, &m_instrument};
}

std::array<const std::string*, 5> CAcquisitionInformation::ArchiveTexts() const
{
    return {&m_operator, &m_acquisitionDate, &m_furtherText, &m_method, &m_instrument};
}

std::array<std::string*, 5> CAcquisitionInformation::FileTexts()
{
    return {&m_operator, &m_acquisitionDate, &m_furtherText, &m_method, &m_instrument};
}

std::array<const std::string*, 5> CAcquisitionInformation::FileTexts() const
{
    return {&m_operator, &m_acquisitionDate, &m_furtherText, &m_method, &m_instrument};
}

void CAcquisitionInformation::Load(CArchive& ar, int version)
{
    std::array<std::string, 5> read;
    auto texts = ArchiveTexts();
    for (size_t i = 0; i < read.size(); ++i) {
        // Version 30 data goes straight from the date to the method, so reading a further text
        // there would swallow the method and shift the rest. Putting the current text in the slot
        // lets the loop below assign all five alike.
        if (texts[i] == &m_furtherText && version < kFurtherTextVersion)
            read[i] = m_furtherText;
        else
            ar >> read[i];
    }
    for (size_t i = 0; i < read.size(); ++i)
        *texts[i] = std::move(read[i]);
}

void CAcquisitionInformation::Store(CArchive& ar) const
{
    for (const std::string* text : ArchiveTexts())
        ar << *text;
}

bool CAcquisitionInformation::ReadFile(CBinaryReader& file, int version)
{
    std::array<std::string, 5> read;
    auto texts = FileTexts();
    for (size_t i = 0; i < read.size(); ++i) {
        if (texts[i] == &m_furtherText && version < kFurtherTextVersion)
            read[i] = m_furtherText;
        else if (!ReadStringFromFile(&file, read[i]))
            return false;
    }
    // An early return above skips this loop, which is what keeps a partly read record out of the
    // members.
    for (size_t i = 0; i < read.size(); ++i)
        *texts[i] = std::move(read[i]);
    return true;
}

void CAcquisitionInformation::WriteFile(CBinaryWriter& file) const
{
    for (const std::string* text : FileTexts())
        WriteFileString(file, *text);
}

void CAcquisitionInformation::SaveDefaults() const
{
    WriteProfileString(kSection, "Acquisition_sOperator", m_operator);
    WriteProfileString(kSection, "Acquisition_sAcquisitionDate", m_acquisitionDate);
    WriteProfileString(kSection, "Acquisition_sMethod", m_method);
    WriteProfileString(kSection, "Acquisition_sInstrument", m_instrument);
}

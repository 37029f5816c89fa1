/*
 * Turns the three axes into the fixed model-file block and back. Writing goes field after field,
 * while reading takes the whole block at once and picks the fields by offset, so the write order
 * and the offset table must change together. Both directions take the line-feed flag from that
 * same table. After reading, the outcome of the tests on the axis numbers goes into valid, which
 * is itself not stored.
 */
#include "foundation/contracts/AxisSetting3D.h"

#include "platform/BinaryStream.h"
#include "platform/Encoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr size_t kTextFieldBytes = 128;
constexpr size_t kTextFieldUnits = kTextFieldBytes / 2; // terminating zero included

void WriteTextField(CBinaryWriter& file, const std::string& text, bool lineFeed)
{
    std::u16string units = Utf8ToUtf16(text);
    if (lineFeed)
        units += u'\n';
    // The line feed is added before the cut and counts towards the 63 units: a 63-unit label plus
    // its feed makes 64, and the cut drops the feed.
    const size_t n = CutToUtf16Units(std::u16string_view(units), kTextFieldUnits - 1).size();
    unsigned char field[kTextFieldBytes] = {};
    for (size_t k = 0; k < n; ++k) {
        // Low byte first, whatever the machine's byte order; the zeroed array supplies the
        // terminator and the padding.
        field[2 * k] = static_cast<unsigned char>(units[k] & 0xFF);
        field[2 * k + 1] = static_cast<unsigned char>(units[k] >> 8);
    }
    file.WriteBytes(field, sizeof field);
}

// The text before the field's first zero unit, never past the field.
std::string ReadTextField(const unsigned char* field, bool lineFeed)
{
    std::u16string units;
    for (size_t k = 0; k < kTextFieldUnits; ++k) {
        auto c = static_cast<char16_t>(field[2 * k] | (field[2 * k + 1] << 8));
        if (c == 0)
            break;
        units += c;
    }
    // A text cut at the field's end may have lost its feed, so one is removed only where it is
    // present.
    if (lineFeed && !units.empty() && units.back() == u'\n')
        units.pop_back();
    return Utf16ToUtf8(units);
}

template <typename T> T Get(const unsigned char* block, size_t offset)
{
    T value;
    std::memcpy(&value, block + offset, sizeof value);
    return value;
}

// The numbers of one block; the caption pair stands apart from them in the stored form.
void WriteNumbers(CBinaryWriter& file, const CAxisSetting::Axis& a)
{
    file.WriteFloat(a.minimum);
    file.WriteFloat(a.maximum);
    file.WriteFloat(a.interval);
    file.WriteInt32(a.tickCount);
    file.WriteFloat(a.labelOffset);
}

// Numbers the frame and the 3D axes can loop over and divide by.
bool Usable(const CAxisSetting::Axis& a)
{
    // An infinite interval would pass the test for being above 0, so finiteness is asked for
    // separately.
    return std::isfinite(a.minimum) && std::isfinite(a.maximum) && std::isfinite(a.interval) &&
           std::isfinite(a.labelOffset) && a.interval > 0.0f && a.tickCount >= 1 &&
           a.tickCount <= CAxisSetting3D::kMaxTickCount;
}

void ReadNumbers(const unsigned char* block, size_t offset, CAxisSetting::Axis& a)
{
    a.minimum = Get<float>(block, offset);
    a.maximum = Get<float>(block, offset + 4);
    a.interval = Get<float>(block, offset + 8);
    a.tickCount = Get<int32_t>(block, offset + 12);
    a.labelOffset = Get<float>(block, offset + 16);
}

// Where each block's numbers, label and unit stand, and whether its texts carry the line feed.
struct BlockPlace {
    size_t numbers, label, unit;
    bool lineFeed;
};
// Each axis takes 276 bytes, 20 of numbers and two texts of 128: 4 + 276 = 280, 280 + 276 = 556,
// and 556 + 276 = 832, where the two closing integers start.
constexpr BlockPlace kPlaces[3] = {{4, 24, 152, false}, {280, 300, 428, true}, {556, 576, 704, true}};

} // namespace

int CAxisSetting3D::WriteBinary(CBinaryWriter& file) const
{
    file.WriteInt32(reserved);
    const Axis* axes[3] = {&axis[0], &axis[1], &depth};
    for (size_t i = 0; i < 3; ++i) {
        WriteNumbers(file, *axes[i]);
        WriteTextField(file, axes[i]->label, kPlaces[i].lineFeed);
        WriteTextField(file, axes[i]->unit, kPlaces[i].lineFeed);
    }
    file.WriteInt32(nDecimalPlaces);
    file.WriteInt32(iVerticalAxis);
    return 1;
}

int CAxisSetting3D::ReadBinary(CBinaryReader& file)
{
    unsigned char block[kBlockSize];
    if (!file.ReadBytes(block, sizeof block))
        return 0;
    reserved = Get<int32_t>(block, 0);
    Axis* axes[3] = {&axis[0], &axis[1], &depth};
    bool usable = true;
    for (size_t i = 0; i < 3; ++i) {
        ReadNumbers(block, kPlaces[i].numbers, *axes[i]);
        axes[i]->label = ReadTextField(block + kPlaces[i].label, kPlaces[i].lineFeed);
        axes[i]->unit = ReadTextField(block + kPlaces[i].unit, kPlaces[i].lineFeed);
        // Short-circuiting skips only the test: the later axes are still filled after one has
        // failed.
        usable = usable && Usable(*axes[i]);
    }
    nDecimalPlaces = Get<int32_t>(block, 832);
    iVerticalAxis = Get<int32_t>(block, 836);
    valid = usable ? 1 : 0;
    return 1;
}

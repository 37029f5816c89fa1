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
    const size_t n = CutToUtf16Units(std::u16string_view(units), kTextFieldUnits - 1).size();
    unsigned char field[kTextFieldBytes] = {};
    for (size_t k = 0; k < n; ++k) {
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

struct AxisNumbers {
    float minimum;
    float maximum;
    float interval;
    int32_t tickCount;
    float labelOffset;
};

void WriteNumbers(CBinaryWriter& file, const AxisNumbers& a)
{
    file.WriteFloat(a.minimum);
    file.WriteFloat(a.maximum);
    file.WriteFloat(a.interval);
    file.WriteInt32(a.tickCount);
    file.WriteFloat(a.labelOffset);
}

// Numbers the frame and the 3D axes can loop over and divide by.
bool Usable(const AxisNumbers& a)
{
    return std::isfinite(a.minimum) && std::isfinite(a.maximum) && std::isfinite(a.interval) &&
           std::isfinite(a.labelOffset) && a.interval > 0.0f && a.tickCount >= 1 &&
           a.tickCount <= CAxisSetting3D::kMaxTickCount;
}

AxisNumbers ReadNumbers(const unsigned char* block, size_t offset)
{
    return {Get<float>(block, offset), Get<float>(block, offset + 4), Get<float>(block, offset + 8),
            Get<int32_t>(block, offset + 12), Get<float>(block, offset + 16)};
}

} // namespace

int CAxisSetting3D::WriteBinary(CBinaryWriter& file) const
{
    file.WriteInt32(reserved);
    WriteNumbers(file, {minimum1, maximum1, interval1, tickCount1, labelOffset1});
    WriteTextField(file, label1, false);
    WriteTextField(file, unit1, false);
    WriteNumbers(file, {minimum2, maximum2, interval2, tickCount2, labelOffset2});
    WriteTextField(file, label2, true);
    WriteTextField(file, unit2, true);
    WriteNumbers(file, {minimum3, maximum3, interval3, tickCount3, labelOffset3});
    WriteTextField(file, label3, true);
    WriteTextField(file, unit3, true);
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
    AxisNumbers a = ReadNumbers(block, 4);
    minimum1 = a.minimum;
    maximum1 = a.maximum;
    interval1 = a.interval;
    tickCount1 = a.tickCount;
    labelOffset1 = a.labelOffset;
    label1 = ReadTextField(block + 24, false);
    unit1 = ReadTextField(block + 152, false);
    a = ReadNumbers(block, 280);
    minimum2 = a.minimum;
    maximum2 = a.maximum;
    interval2 = a.interval;
    tickCount2 = a.tickCount;
    labelOffset2 = a.labelOffset;
    label2 = ReadTextField(block + 300, true);
    unit2 = ReadTextField(block + 428, true);
    a = ReadNumbers(block, 556);
    minimum3 = a.minimum;
    maximum3 = a.maximum;
    interval3 = a.interval;
    tickCount3 = a.tickCount;
    labelOffset3 = a.labelOffset;
    label3 = ReadTextField(block + 576, true);
    unit3 = ReadTextField(block + 704, true);
    nDecimalPlaces = Get<int32_t>(block, 832);
    iVerticalAxis = Get<int32_t>(block, 836);
    valid =
        Usable(ReadNumbers(block, 4)) && Usable(ReadNumbers(block, 280)) && Usable(ReadNumbers(block, 556))
            ? 1
            : 0;
    return 1;
}

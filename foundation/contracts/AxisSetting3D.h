// The X, Y and depth axes that the map drawing keeps and the model file stores as an 840-byte
// block: the two-axis settings followed by the depth axis (block 3, caption "Depth", "m").
//
// Block (little-endian): 0 reserved; 4 X minimum, maximum, interval (float32), tick count
// (int32), label offset (float32); 24 and 152 caption pair 1 label and unit, written "%s";
// 280 the Y numbers likewise; 300 and 428 caption pair 2 label and unit, written "%s\n"; 556 the
// depth numbers; 576 and 704 depth label and unit, "%s\n"; 832 nDecimalPlaces; 836 iVerticalAxis.
// A text field is 128 bytes of UTF-16LE: at most 63 units and a terminating zero, the rest
// zeros; a longer text is cut there. The line feed of a "%s\n" field is part of the stored form
// only: reading drops it, so texts keep their length however often a file is opened and saved.
#pragma once

#include "foundation/contracts/AxisSetting.h"

class CBinaryReader;
class CBinaryWriter;

class CAxisSetting3D : public CAxisSetting
{
public:
    static constexpr size_t kBlockSize = 840;
    // The most ticks a stored axis may ask for.
    static constexpr int32_t kMaxTickCount = 1000;

    CAxisSetting3D() = default;

    // Writes the block at the writer's position; returns 1.
    int WriteBinary(CBinaryWriter& file) const;
    // Reads the block and sets valid to 1; returns 1. Returns 0, with the settings and the
    // reader's position unchanged, when fewer than 840 bytes remain. An axis whose numbers are
    // not finite, whose interval is not positive or whose tick count lies outside 1 to
    // kMaxTickCount leaves valid 0: the block counts as not loaded and the default ranges apply.
    int ReadBinary(CBinaryReader& file);

    // Block 3 with its caption pair.
    Axis depth = {.label = "Depth"};
};

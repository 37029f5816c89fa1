// The contour file's reader on arbitrary text: it either loads the levels present, at most the
// stated count and never sized by that count alone, or leaves the scale exactly as it was.
#include "app/commands/DisplayCommands.h"
#include "foundation/contracts/ColorScale.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CColorScale scale(36);
    const CColorScale before = scale;
    if (!ReadContourLevels(text, scale)) {
        if (scale.n != before.n || scale.levelValues != before.levelValues || scale.red != before.red ||
            scale.levelsLoaded != before.levelsLoaded)
            std::abort();
        return 0;
    }
    // Each level came from a line of its own.
    if (scale.n < 2 || static_cast<size_t>(scale.n) > size / 2 || scale.LevelCount() != scale.n)
        std::abort();
    for (int i = 0; i < scale.n; ++i) {
        const size_t at = static_cast<size_t>(i);
        if (scale.red[at] < 0 || scale.red[at] > 255 || scale.green[at] < 0 || scale.green[at] > 255 ||
            scale.blue[at] < 0 || scale.blue[at] > 255)
            std::abort();
    }
    return 0;
}

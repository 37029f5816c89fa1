/*
 * Compares the bytes a planned grid needs with the machine's memory and asks the user only when
 * they do not fit.
 */
#include "model/GridMemory.h"

#include "platform/Format.h"
#include "platform/SystemMemory.h"
#include "platform/UserInteraction.h"

bool ConfirmGridMemory(int64_t cells, double bytesPerCell)
{
    // Multiplied in double, so a huge cell count cannot overflow an integer: 200,000,000 cells at
    // 6 bytes are 1.2e9 bytes, shown as 1144 MB.
    const double bytes = static_cast<double>(cells) * bytesPerCell;
    if (FitsInMemory(bytes))
        return true;
    constexpr double kMegabyte = 1024.0 * 1024.0;
    return UI().AskYesNo(Sprintf("The grid of %lld cells needs about %.0f MB of memory, more than this "
                                 "computer has (%.0f MB). Creating it may fail or make the computer "
                                 "very slow.\nTry to create it anyway?",
                                 static_cast<long long>(cells), bytes / kMegabyte,
                                 static_cast<double>(PhysicalMemoryBytes()) / kMegabyte),
                         {}, MessageDefault::Second); // declining is the safe choice
}

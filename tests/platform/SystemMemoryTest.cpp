/*
 * Checks two pure calculations with fixed input, so the results do not depend on the machine:
 * finding MemAvailable in meminfo text, and the address space left under a limit.
 */
#include "platform/SystemMemory.h"

#include <gtest/gtest.h>

TEST(SystemMemory, MemAvailableIsReadFromItsOwnLineInKilobytes)
{
    // The number is scaled from kB to bytes, so 12 kB gives 12288; text that yields no usable
    // number gives kUnknownMemory, not 0.
    const struct {
        const char* what;
        const char* text;
        uint64_t bytes;
    } cases[] = {
        {"among the other lines",
         "MemTotal:       24576000 kB\nMemFree:        14000000 kB\nMemAvailable:   17825792 kB\nBuffers: 1 "
         "kB\n",
         17825792ull * 1024},
        {"the last line without its end", "MemTotal: 5 kB\nMemAvailable: 12 kB", 12ull * 1024},
        {"missing (an old kernel)", "MemTotal: 5 kB\nMemFree: 3 kB\n", kUnknownMemory},
        {"a prefix of another key is not it", "XMemAvailable: 7 kB\n", kUnknownMemory},
        {"no number", "MemAvailable: kB\n", kUnknownMemory},
        {"another unit", "MemAvailable: 12 MB\n", kUnknownMemory},
        {"too large to count in bytes", "MemAvailable: 99999999999999999999 kB\n", kUnknownMemory},
        {"empty", "", kUnknownMemory},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemAvailableFromMeminfo(c.text), c.bytes) << c.what;
}

TEST(SystemMemory, AnAddressLimitLeavesWhatTheProcessDoesNotMapYet)
{
    // 3000 less 1000 leaves 2000; 3500 already mapped is past the limit and gives 0.
    EXPECT_EQ(AddressSpaceLeft(3000, true, 1000), 2000u);
    EXPECT_EQ(AddressSpaceLeft(3000, true, 3500), 0u);
    EXPECT_EQ(AddressSpaceLeft(0, false, 1000), kUnknownMemory);
}

// Whether the test program runs under AddressSanitizer, whose allocator ends the process on a
// request it cannot meet instead of refusing it: tests of such requests skip under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUELLION_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELLION_ASAN 1
#endif
#endif

#ifdef QUELLION_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Brannock's own version, the four numbers of its file version, and the day it was built.
#pragma once

inline constexpr int kBrannockVersion[4] = {3, 0, 0, 0};

// The compiler's "Mmm dd yyyy" of the build.
inline constexpr const char* kBrannockBuildDate = __DATE__;

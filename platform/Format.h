// printf- and scanf-style text for numbers that never depends on the process locale.
// The GUI toolkit sets the locale from the user's environment (a decimal comma, say); the suite's
// files and settings always use a point, so every "%d", "%f", "%lf" goes through these.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

// C printf semantics under the "C" locale.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VSprintf(const char* format, va_list args);

// C sscanf semantics under the "C" locale: the number of fields assigned, or EOF (-1) when the
// input ends before the first conversion.
int Sscanf(std::string_view text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

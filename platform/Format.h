// printf- and scanf-style text for numbers that never depends on the process locale.
// The GUI toolkit sets the locale from the user's environment (a decimal comma, say); the suite's
// files and settings always use a point, so every "%d", "%f", "%lf" goes through these.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// C printf semantics under the "C" locale.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VSprintf(const char* format, va_list args);

// "%.*f" and "%d" of Sprintf appended to `out`, the same text at a fraction of printf's cost: for
// files written a line per column or cell.
void AppendFixed(std::string& out, double value, int precision = 6);
// The text of AppendFixed for precisions 0 to 17, written at `out` (no terminator); returns its
// end. Room for the longest: the "%.17f" of -1.8e308.
inline constexpr size_t kFixedTextChars = 330;
char* FormatFixed(char* out, double value, int precision = 6);
void AppendInteger(std::string& out, int64_t value);

// C sscanf semantics under the "C" locale: the number of fields assigned, or EOF (-1) when the
// input ends before the first conversion.
int Sscanf(std::string_view text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// One conversion of Sscanf at text[pos], blanks skipped first: "%d", "%f" or "%lf" as sscanf
// converts it, so a float beyond the float range is infinite, one below it 0, and hexadecimal
// floats, "inf", "infinity" and "nan" are numbers. A "%d" outside the int range, which sscanf
// leaves undefined, does not convert. On success the position moves past what the conversion
// took; false, with value and position as they were, when it finds no number. Each call costs
// only the characters it reads, so a long text can be converted field by field.
bool ScanField(std::string_view text, size_t& pos, int32_t& value);
bool ScanField(std::string_view text, size_t& pos, float& value);
bool ScanField(std::string_view text, size_t& pos, double& value);

// Converts the fields in order, as "%d", "%f" or "%lf" by their types, and returns how many
// succeeded, as sscanf counts them (0, not EOF, for a blank text).
template <typename... T> int ScanFields(std::string_view text, T&... fields)
{
    size_t pos = 0;
    int n = 0;
    bool going = true;
    ((going = going && ScanField(text, pos, fields), n += going ? 1 : 0), ...);
    return n;
}

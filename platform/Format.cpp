#include "platform/Format.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// uselocale() switches only the calling thread, so this is safe beside other threads and
// leaves the process locale alone.
class CLocaleScope
{
public:
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_old;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

// How many characters from text[p] sscanf's "%f" takes, as the C library gathers them: a sign;
// then "nan", "inf" or "infinity" in any case; or a decimal or "0x" significand, digits with at
// most one point, and after at least one digit an exponent ('e', or 'p' for "0x") with its sign
// and digits. 0 when they cannot form a number. What is taken need not all convert ("1e" takes
// two characters and is 1).
size_t FloatLength(std::string_view text, size_t p)
{
    auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
    auto spells = [&](size_t k, std::string_view word) {
        for (size_t w = 0; w < word.size(); ++w)
            if (Lower(at(k + w)) != word[w])
                return false;
        return true;
    };
    size_t i = p;
    if (at(i) == '+' || at(i) == '-')
        ++i;
    const size_t start = i;
    if (Lower(at(i)) == 'n')
        return spells(i, "nan") ? i + 3 - p : 0;
    if (Lower(at(i)) == 'i') {
        if (!spells(i, "inf"))
            return 0;
        i += 3;
        if (Lower(at(i)) != 'i')
            return i - p;
        return spells(i, "inity") ? i + 5 - p : 0;
    }
    bool hex = false;
    bool digits = false;
    if (at(i) == '0') {
        ++i;
        if (Lower(at(i)) == 'x') {
            hex = true;
            ++i;
        } else {
            digits = true;
        }
    }
    const char exponentChar = hex ? 'p' : 'e';
    bool point = false;
    bool exponent = false;
    for (;; ++i) {
        const char c = at(i);
        if (c >= '0' && c <= '9')
            digits = true;
        else if (hex && !exponent && IsHexDigit(c))
            digits = true;
        else if (exponent && Lower(at(i - 1)) == exponentChar && (c == '+' || c == '-'))
            continue;
        else if (digits && !exponent && Lower(c) == exponentChar)
            exponent = point = true;
        else if (!point && c == '.')
            point = true;
        else
            break;
    }
    if (i == start || (hex && i == start + 2))
        return 0;
    return i - p;
}

template <typename T> bool ScanFloat(std::string_view text, size_t& pos, T& value)
{
    size_t p = pos;
    while (p < text.size() && IsBlank(text[p]))
        ++p;
    const size_t length = FloatLength(text, p);
    if (length == 0)
        return false;
    const std::string_view taken = text.substr(p, length);
    // Decimal forms that from_chars converts whole and in range come out as the C library
    // gives them, and much faster; every other form goes to the C library itself.
    const bool negative = taken[0] == '-';
    const size_t digits = taken[0] == '-' || taken[0] == '+' ? 1 : 0;
    T converted{};
    const bool hex = taken.size() > digits + 1 && Lower(taken[digits + 1]) == 'x';
    const std::from_chars_result r = std::from_chars(taken.data() + digits, taken.data() + taken.size(),
                                                     converted, std::chars_format::general);
    if (!hex && r.ec == std::errc() && r.ptr == taken.data() + taken.size()) {
        value = negative ? -converted : converted;
    } else {
        const std::string terminated(taken);
        char* end = nullptr;
        if constexpr (std::is_same_v<T, float>)
            converted = strtof_l(terminated.c_str(), &end, CLocale());
        else
            converted = strtod_l(terminated.c_str(), &end, CLocale());
        if (end == terminated.c_str())
            return false;
        value = converted;
    }
    pos = p + length;
    return true;
}

} // namespace

std::string VSprintf(const char* format, va_list args)
{
    CLocaleScope scope;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return {};
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string Sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = VSprintf(format, args);
    va_end(args);
    return out;
}

char* FormatFixed(char* out, double value, int precision)
{
    // to_chars with a precision is printf's conversion in the "C" locale; printf keeps the
    // spellings of infinity and NaN (with their signs).
    if (std::isfinite(value) && precision >= 0 && precision <= 17) {
        const std::to_chars_result r =
            std::to_chars(out, out + kFixedTextChars, value, std::chars_format::fixed, precision);
        if (r.ec == std::errc())
            return r.ptr;
    }
    const std::string text = Sprintf("%.*f", std::clamp(precision, 0, 17), value);
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

void AppendFixed(std::string& out, double value, int precision)
{
    // Precisions to_chars may not reach stay with printf.
    if (precision < 0 || precision > 17) {
        out += Sprintf("%.*f", precision, value);
        return;
    }
    char buffer[kFixedTextChars];
    out.append(buffer, FormatFixed(buffer, value, precision));
}

void AppendInteger(std::string& out, int64_t value)
{
    char buffer[24];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, r.ptr);
}

int Sscanf(std::string_view text, const char* format, ...)
{
    // vsscanf needs a terminated buffer; a string_view need not be one.
    std::string buffer(text);
    CLocaleScope scope;
    va_list args;
    va_start(args, format);
    int n = std::vsscanf(buffer.c_str(), format, args);
    va_end(args);
    return n;
}

bool ScanField(std::string_view text, size_t& pos, int32_t& value)
{
    size_t p = pos;
    while (p < text.size() && IsBlank(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        negative = text[p] == '-';
        ++p;
    }
    // from_chars takes no sign of its own here; a second one is no number.
    if (p >= text.size() || text[p] == '+' || text[p] == '-')
        return false;
    // Through a wider type, so that the most negative value converts too.
    int64_t wide = 0;
    const std::from_chars_result r = std::from_chars(text.data() + p, text.data() + text.size(), wide);
    if (r.ec != std::errc() || wide > int64_t(INT32_MAX) + (negative ? 1 : 0))
        return false;
    value = static_cast<int32_t>(negative ? -wide : wide);
    pos = static_cast<size_t>(r.ptr - text.data());
    return true;
}

bool ScanField(std::string_view text, size_t& pos, float& value)
{
    return ScanFloat(text, pos, value);
}

bool ScanField(std::string_view text, size_t& pos, double& value)
{
    return ScanFloat(text, pos, value);
}

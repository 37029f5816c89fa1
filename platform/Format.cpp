#include "platform/Format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace {

// uselocale() switches only the calling thread, so this is safe beside other threads and
// leaves the process locale alone.
class CLocaleScope {
public:
    CLocaleScope() : m_old(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_old); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t CLocale()
    {
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return c;
    }
    locale_t m_old;
};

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

// Switches the process to a decimal-comma locale for one scope, so tests can show that number
// text does not follow the process locale. The machine's own German locale is used when it has
// one; otherwise the one the build compiled once into its own folder (QUELLION_LOCALE_DIR).
#pragma once

#include <clocale>
#include <cstdlib>

class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        if (Try("de_DE.UTF-8") || Try("de_DE.utf8"))
            return;
#ifdef QUELLION_LOCALE_DIR
        setenv("LOCPATH", QUELLION_LOCALE_DIR, 1);
        Try("de_DE.UTF-8");
#endif
    }
    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, "C");
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Active() const
    {
        return m_active;
    }

private:
    bool Try(const char* name)
    {
        if (std::setlocale(LC_ALL, name) == nullptr)
            return false;
        m_active = std::localeconv()->decimal_point[0] == ',';
        return m_active;
    }
    bool m_active = false;
};

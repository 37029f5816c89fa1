// Asks for the trace lines on standard output (QUELLION_TRACE=1) for one scope, then puts the
// variable back as it was, so the tests that read the trace see it and the others stay quiet.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class StdoutTraceOn
{
public:
    explicit StdoutTraceOn(const char* value = "1")
    {
        if (const char* previous = std::getenv("QUELLION_TRACE"))
            m_previous = previous;
        if (value)
            setenv("QUELLION_TRACE", value, 1);
        else
            unsetenv("QUELLION_TRACE");
    }
    ~StdoutTraceOn()
    {
        if (m_previous)
            setenv("QUELLION_TRACE", m_previous->c_str(), 1);
        else
            unsetenv("QUELLION_TRACE");
    }
    StdoutTraceOn(const StdoutTraceOn&) = delete;
    StdoutTraceOn& operator=(const StdoutTraceOn&) = delete;

private:
    std::optional<std::string> m_previous;
};

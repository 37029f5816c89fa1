#include "companion/ReplyText.h"

#include "companion/CompanionTrace.h"

#include <charconv>

std::string ExtractQuotedText(std::string_view text)
{
    const size_t open = text.find('"');
    if (open == std::string_view::npos)
        return {};
    const size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

int ExtractFirstInteger(std::string_view text)
{
    const size_t start = text.find_first_of("-0123456789");
    if (start == std::string_view::npos)
        return 0;
    size_t end = start + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    const std::string_view run = text.substr(start, end - start);
    int value = 0;
    if (run != "-") {
        // "%d" of a run beyond int is undefined; such a run is no value of ours.
        auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (ec != std::errc() || ptr != run.data() + run.size())
            value = 0;
    }
    CompanionTrace(std::string(run) + " " + std::to_string(value) + "\n");
    return value;
}

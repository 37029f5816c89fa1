/*
 * Picks a quoted value or an integer out of reply text by scanning from its start; neither routine
 * keeps state.
 */
#include "companion/ReplyText.h"

#include <charconv>

std::string ExtractQuotedText(std::string_view text)
{
    const size_t open = text.find('"');
    if (open == std::string_view::npos)
        return {};
    // The search starts past the opening quote, or it would find that one again.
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
    // The run may begin with "-" but ends before a later one: "id 12-5" gives 12.
    const std::string_view run = text.substr(start, end - start);
    int value = 0;
    // A lone "-" is 0, and so is a run beyond int, which "%d" would leave undefined.
    const auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
    if (ec != std::errc() || ptr != run.data() + run.size())
        value = 0;
    return value;
}

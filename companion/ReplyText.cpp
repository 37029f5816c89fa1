#include "companion/ReplyText.h"

#include "companion/CompanionTrace.h"
#include "platform/Encoding.h"

#include <charconv>

namespace
{

std::string Utf8(std::string_view text)
{
    return std::string(text);
}

std::string Utf8(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

template <typename Char> std::string QuotedText(std::basic_string_view<Char> text)
{
    const size_t open = text.find(Char('"'));
    if (open == std::basic_string_view<Char>::npos)
        return {};
    const size_t close = text.find(Char('"'), open + 1);
    if (close == std::basic_string_view<Char>::npos)
        return {};
    return Utf8(text.substr(open + 1, close - open - 1));
}

template <typename Char> int FirstInteger(std::basic_string_view<Char> text)
{
    static constexpr Char kRunStart[] = {'-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0};
    const size_t start = text.find_first_of(kRunStart);
    if (start == std::basic_string_view<Char>::npos)
        return 0;
    size_t end = start + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    const std::string run = Utf8(text.substr(start, end - start));
    int value = 0;
    if (run != "-") {
        // "%d" of a run beyond int is undefined; such a run is no value of ours.
        auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (ec != std::errc() || ptr != run.data() + run.size())
            value = 0;
    }
    CompanionTrace(run + " " + std::to_string(value) + "\n");
    return value;
}

} // namespace

std::string ExtractQuotedText(std::string_view text)
{
    return QuotedText(text);
}

std::string ExtractQuotedText(std::u16string_view text)
{
    return QuotedText(text);
}

int ExtractFirstInteger(std::string_view text)
{
    return FirstInteger(text);
}

int ExtractFirstInteger(std::u16string_view text)
{
    return FirstInteger(text);
}

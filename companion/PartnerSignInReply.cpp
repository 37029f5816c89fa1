#include "companion/PartnerSignInReply.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace
{

using Json = nlohmann::json;

// Reads the reply as events, building no document: a reply of deep nesting costs no memory, and
// keys are seen in the order the server sent them.
class CSignInEvents
{
public:
    bool Confirmed() const { return m_object && m_resultKeys == 1 && m_resultIsOne; }

    bool null() { return Value(false); }
    bool boolean(bool) { return Value(false); }
    bool number_integer(Json::number_integer_t value) { return Value(value == 1); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(value == 1); }
    bool number_float(Json::number_float_t, const std::string&) { return Value(false); }
    bool string(std::string& value) { return Value(value == "1"); }
    bool binary(Json::binary_t&) { return Value(false); }
    bool start_object(std::size_t)
    {
        if (m_depth == 0)
            m_object = true;
        else
            Value(false);
        ++m_depth;
        return true;
    }
    bool end_object()
    {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t)
    {
        // A list at the top is no object: nothing in it can confirm.
        if (m_depth == 0)
            return false;
        Value(false);
        ++m_depth;
        return true;
    }
    bool end_array()
    {
        --m_depth;
        return true;
    }
    bool key(std::string& name)
    {
        if (m_depth != 1)
            return true;
        m_atResult = name == "result";
        if (m_atResult)
            ++m_resultKeys;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // A value, or the start of a nested one: only the value of the top object's "result" counts.
    bool Value(bool one)
    {
        if (m_depth == 0)
            return false; // a bare value is no object
        if (m_depth == 1 && m_atResult) {
            m_resultIsOne = one;
            m_atResult = false;
        }
        return true;
    }

    int m_depth = 0;
    bool m_object = false;
    bool m_atResult = false;
    std::int64_t m_resultKeys = 0;
    bool m_resultIsOne = false;
};

} // namespace

bool PartnerReplyConfirmsSignIn(std::string_view replyUtf8)
{
    // The reader would pass over a byte-order mark, and a zero byte is where the library's
    // zero-terminated text would end: a reply with either is not the object it seems.
    const size_t start = replyUtf8.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || replyUtf8[start] != '{' ||
        replyUtf8.find('\0') != std::string_view::npos)
        return false;
    CSignInEvents events;
    // Strict: after the object only blanks may follow, so a second object or text is refused.
    const bool whole =
        Json::sax_parse(replyUtf8.begin(), replyUtf8.end(), &events, Json::input_format_t::json, true, false);
    return whole && events.Confirmed();
}

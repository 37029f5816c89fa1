// The partner database's sign-in reply: any bytes are decided without a crash, and a reply that
// confirms is one JSON object, without a zero byte or a byte-order mark, whose own key "result"
// holds "1" or 1, as a document reader of the same JSON sees it; as the library's UTF-16 text (the bytes
// taken two to a unit) the decision holds as well.
#include "companion/PartnerSignInReply.h"
#include "platform/Encoding.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    if (PartnerReplyConfirmsSignIn(reply)) {
        const size_t start = reply.find_first_not_of(" \t\r\n");
        if (reply.find('\0') != std::string::npos || start == std::string::npos || reply[start] != '{')
            std::abort();
        const auto document = nlohmann::ordered_json::parse(reply, nullptr, false);
        if (!document.is_object() || !document.contains("result"))
            std::abort();
        const auto& value = document["result"];
        if (!(value == "1" || (value.is_number_integer() && value == 1)))
            std::abort();
    }
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    PartnerReplyConfirmsSignIn(Utf16ToUtf8(units));
    return 0;
}

// The partner database's replies, as the upload library hands them over: any bytes give a list
// of records, each with a value for its first name and at most one for each further name, and
// never a crash; read in place as the library's UTF-16 text (the bytes taken two to a unit), the
// same holds, and a reply of ASCII gives the same records in both forms. The reply text routines
// read any text.
#include "companion/ReplyText.h"
#include "companion/ZAVGeophys.h"

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The parser traces every reply; the fuzzer's own output goes to standard error.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const struct {
        const char* names[3];
        size_t count;
    } lists[] = {
        {{"result", "", ""}, 1},
        {{"geophys_id", "site_name", "file_name"}, 3},
        {{"cd", "nm", ""}, 2},
        {{"from", "", "to"}, 2},
    };
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    bool ascii = true;
    for (size_t i = 0; i < size && ascii; ++i)
        ascii = data[i] < 0x80;
    const std::u16string widened(reply.begin(), reply.end());
    auto check = [](const std::vector<CZAVRecord>& records, size_t count, size_t length) {
        for (const CZAVRecord& record : records)
            if (record.empty() || record.size() > count)
                std::abort();
        if (records.size() > length)
            std::abort();
    };
    for (const auto& list : lists) {
        const std::vector<CZAVRecord> records =
            CZAVGeophys::ParseReply(reply, list.names[0], list.names[1], list.names[2]);
        check(records, list.count, size);
        check(
            CZAVGeophys::ParseReply(std::u16string_view(units), list.names[0], list.names[1], list.names[2]),
            list.count, units.size());
        if (ascii && CZAVGeophys::ParseReply(std::u16string_view(widened), list.names[0], list.names[1],
                                             list.names[2]) != records)
            std::abort();
    }
    const std::string quoted = ExtractQuotedText(reply);
    if (quoted.size() + 2 > size && !quoted.empty())
        std::abort();
    ExtractFirstInteger(reply);
    ExtractQuotedText(std::u16string_view(units));
    ExtractFirstInteger(std::u16string_view(units));
    return 0;
}

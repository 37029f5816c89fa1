// The partner database's replies, as the upload library hands them over: any bytes give a list
// of records, each with a value for its first name and at most one for each further name, and
// never a crash. The reply text routines read any text.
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
    for (const auto& list : lists) {
        const std::vector<CZAVRecord> records =
            CZAVGeophys::ParseReply(reply, list.names[0], list.names[1], list.names[2]);
        for (const CZAVRecord& record : records)
            if (record.empty() || record.size() > list.count)
                std::abort();
        if (records.size() > size)
            std::abort();
    }
    const std::string quoted = ExtractQuotedText(reply);
    if (quoted.size() + 2 > size && !quoted.empty())
        std::abort();
    ExtractFirstInteger(reply);
    return 0;
}

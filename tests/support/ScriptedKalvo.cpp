// A scripted stand-in for the upload library, for the partner client's tests: its "HttpZAVGet"
// and "HttpZAVGetBinary" record their four arguments and answer what the test scripted. Built
// once with and once without "HttpZAVGet".
#include <stdexcept>
#include <string>
#include <vector>

#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{

enum Mode { kReply = 0, kNull = 1, kThrow = 2 };

struct Call {
    std::u16string exportName;
    std::u16string arguments[4];
};

int g_mode = kNull;
std::u16string g_reply;
std::vector<Call> g_calls;

std::u16string Copy(const char16_t* text)
{
    return text == nullptr ? std::u16string(u"(null)") : std::u16string(text);
}

const char16_t* Answer(const char16_t* name, const char16_t* user, const char16_t* password,
                       const char16_t* signIn, const char16_t* request)
{
    g_calls.push_back({name, {Copy(user), Copy(password), Copy(signIn), Copy(request)}});
    if (g_mode == kThrow)
        throw std::runtime_error("scripted failure");
    return g_mode == kReply ? g_reply.c_str() : nullptr;
}

} // namespace

// The next calls answer `reply` (mode 0), null (mode 1) or throw (mode 2); clears the record.
SCRIPTED_EXPORT void ScriptedKalvoAnswer(const char16_t* reply, int mode)
{
    g_reply = reply == nullptr ? std::u16string() : std::u16string(reply);
    g_mode = mode;
    g_calls.clear();
}

SCRIPTED_EXPORT int ScriptedKalvoCallCount()
{
    return static_cast<int>(g_calls.size());
}

// Index 0 the export's name, 1 to 4 its arguments in order.
SCRIPTED_EXPORT const char16_t* ScriptedKalvoArgument(int call, int index)
{
    const Call& c = g_calls.at(static_cast<size_t>(call));
    return index == 0 ? c.exportName.c_str() : c.arguments[index - 1].c_str();
}

#ifndef SCRIPTED_KALVO_WITHOUT_GET
SCRIPTED_EXPORT const char16_t* HttpZAVGet(const char16_t* user, const char16_t* password,
                                           const char16_t* signIn, const char16_t* request)
{
    return Answer(u"HttpZAVGet", user, password, signIn, request);
}
#endif

SCRIPTED_EXPORT const char16_t* HttpZAVGetBinary(const char16_t* user, const char16_t* password,
                                                 const char16_t* signIn, const char16_t* request)
{
    return Answer(u"HttpZAVGetBinary", user, password, signIn, request);
}

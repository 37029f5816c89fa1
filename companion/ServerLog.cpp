#include "companion/ServerLog.h"

#include "platform/Encoding.h"

CServerLog::CServerLog(const std::string& path)
{
    m_file = std::fopen(path.c_str(), "a");
}

CServerLog::~CServerLog()
{
    if (m_file != nullptr)
        std::fclose(m_file);
}

void CServerLog::Write(std::string_view text)
{
    if (m_file == nullptr)
        return;
    const std::string utf8 = DecodeUtf8Chunk(text);
    std::lock_guard lock(m_mutex);
    std::fwrite(utf8.data(), 1, utf8.size(), m_file);
    std::fflush(m_file);
}

std::string DecodeUtf8Chunk(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

// The real upload library beside the test program, trusting the test's own TLS server and with
// the short requests' bounds and the upload's total bound the test gives; the library's defaults
// come back when the object ends.
#pragma once

#include "platform/Encoding.h"
#include "platform/ProgramLibrary.h"

#include <string>

class CKalvoTestHooks
{
public:
    CKalvoTestHooks(const std::string& trustFile, long connectMs = 0, long totalMs = 0,
                    long uploadTotalMs = 0)
    {
        void* handle = LoadProgramLibrary("libKALVO_DLL.so");
        m_set = reinterpret_cast<SetFn>(FindLibraryExport(handle, "KalvoSetTestHooks"));
        if (m_set != nullptr)
            m_set(Utf8ToUtf16(trustFile).c_str(), connectMs, totalMs, uploadTotalMs);
    }
    ~CKalvoTestHooks()
    {
        if (m_set != nullptr)
            m_set(nullptr, 0, 0, 0);
    }
    CKalvoTestHooks(const CKalvoTestHooks&) = delete;
    CKalvoTestHooks& operator=(const CKalvoTestHooks&) = delete;
    bool Ready() const { return m_set != nullptr; }

private:
    using SetFn = void (*)(const char16_t*, long, long, long);
    SetFn m_set = nullptr;
};

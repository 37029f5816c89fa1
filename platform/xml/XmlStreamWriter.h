// Writes part of a document straight to the file being saved, for content too large to hold as
// DOM nodes (the cells of a model): XmlSaveDocument hands it to the caller at the element whose
// content is streamed. Markup is written as given (names and punctuation of the caller's own,
// which must be well-formed); numbers are the XML layer's number texts. Output is buffered; a
// failed write makes the save fail and keeps the old file.
#pragma once

#include "platform/xml/XmlNumberText.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class CAtomicFileWriter;

class CXmlStreamWriter
{
public:
    explicit CXmlStreamWriter(CAtomicFileWriter& file);
    ~CXmlStreamWriter();
    CXmlStreamWriter(const CXmlStreamWriter&) = delete;
    CXmlStreamWriter& operator=(const CXmlStreamWriter&) = delete;

    void Markup(std::string_view text)
    {
        if (kBufferSize - m_used < text.size() && (!Drain(&text) || text.empty()))
            return;
        std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    void Int(int32_t value) // "%d"
    {
        if (kBufferSize - m_used < kXmlNumberChars && !Drain(nullptr))
            return;
        m_used = static_cast<size_t>(XmlFormatInt(m_buffer.get() + m_used, value) - m_buffer.get());
    }
    void Fixed(double value) // "%f"
    {
        if (kBufferSize - m_used < kXmlNumberChars && !Drain(nullptr))
            return;
        m_used = static_cast<size_t>(XmlFormatFixed(m_buffer.get() + m_used, value) - m_buffer.get());
    }
    void Fixed(float value) // "%f" of the value widened to double
    {
        if (kBufferSize - m_used < kXmlNumberChars && !Drain(nullptr))
            return;
        m_used = static_cast<size_t>(XmlFormatFixedFloat(m_buffer.get() + m_used, value) - m_buffer.get());
    }

    // Writes out what is buffered; false once any write failed.
    bool Flush();
    bool Failed() const { return m_failed; }

private:
    static constexpr size_t kBufferSize = size_t(1) << 20;
    // Writes out the buffer, and a `large` text that would not fit in it at once (leaving it
    // empty); false after a failure.
    bool Drain(std::string_view* large);

    CAtomicFileWriter& m_file;
    std::unique_ptr<char[]> m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
};

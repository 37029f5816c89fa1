/*
 * Moves values and strings between memory and a binary stream, in the one direction fixed by the
 * constructor used. Writer() and Reader() guard that direction, and the typed operators, strings
 * and raw reads go through them. Loading checks lengths and counts against the bytes left before
 * they are used, and reports failure by exception.
 */
#include "platform/Archive.h"

#include "platform/Encoding.h"

CBinaryWriter& CArchive::Writer()
{
    if (m_out == nullptr)
        throw CArchiveException("archive is not storing");
    return *m_out;
}

CBinaryReader& CArchive::Reader()
{
    if (m_in == nullptr)
        throw CArchiveException("archive is not loading");
    return *m_in;
}

void CArchive::WriteString(std::string_view text)
{
    std::string units = Utf8ToUtf16LeBytes(text);
    // Length is in UTF-16 units, so a surrogate pair counts as two.
    uint64_t n = units.size() / 2;
    CBinaryWriter& w = Writer();
    w.Write<uint8_t>(0xFF);
    w.Write<uint16_t>(0xFFFE);
    // Five units are announced as FF FE FF 05, and 300 as FF FE FF FF 2C 01. A length of 0xFFFE
    // takes the 32-bit form because that 16-bit value is the marker.
    if (n < 0xFF) {
        w.Write<uint8_t>(static_cast<uint8_t>(n));
    } else {
        w.Write<uint8_t>(0xFF);
        if (n < 0xFFFE) {
            w.Write<uint16_t>(static_cast<uint16_t>(n));
        } else {
            w.Write<uint16_t>(0xFFFF);
            w.Write<uint32_t>(static_cast<uint32_t>(n));
        }
    }
    w.WriteBytes(units);
}

std::string CArchive::ReadString()
{
    CBinaryReader& r = Reader();
    // Every failure rewinds to here, so a caller that catches the exception finds the position
    // unchanged.
    size_t start = r.Position();
    auto fail = [&](const char* why) -> std::string {
        r.Seek(start);
        throw CArchiveException(why);
    };
    bool wide = false;
    uint64_t n = 0;
    uint8_t b = 0;
    uint16_t w = 0;
    if (!r.Read(b))
        return fail("end of archive data");
    if (b < 0xFF) {
        n = b;
    } else {
        if (!r.Read(w))
            return fail("end of archive data");
        if (w == 0xFFFE) {
            wide = true;
            if (!r.Read(b))
                return fail("end of archive data");
            if (b < 0xFF) {
                n = b;
            } else if (!r.Read(w)) {
                return fail("end of archive data");
            }
        }
        // Without the marker, w already holds the 16-bit length; with it, w was read again above.
        if (b == 0xFF) {
            if (w < 0xFFFF) {
                n = w;
            } else {
                uint32_t d = 0;
                if (!r.Read(d))
                    return fail("end of archive data");
                if (d == 0xFFFFFFFFu)
                    return fail("string too long");
                n = d;
            }
        }
    }
    std::string text;
    if (wide) {
        // Dividing the remaining bytes avoids overflow from doubling n, and refuses a damaged
        // length before the read.
        if (n > r.Remaining() / 2 || !r.ReadUtf16(text, static_cast<size_t>(n)))
            return fail("string longer than the archive data");
        return text;
    }
    std::string bytes;
    if (n > r.Remaining() || !r.ReadBytes(bytes, static_cast<size_t>(n)))
        return fail("string longer than the archive data");
    return Cp932ToUtf8(bytes);
}

void CArchive::Read(void* data, size_t size)
{
    if (!Reader().ReadBytes(data, size))
        throw CArchiveException("end of archive data");
}

void CArchive::Seek(size_t pos)
{
    if (m_out != nullptr)
        m_out->Seek(pos);
    else if (!m_in->Seek(pos))
        throw CArchiveException("seek past the end of archive data");
}

int32_t CArchive::ReadCount(int32_t capacity, size_t bytesEach, const char* what)
{
    int32_t count = 0;
    *this >> count;
    // The sign is tested before the cast to size_t. With 40 bytes left and 8 per item, at most 5
    // passes.
    if (count < 0 || count > capacity ||
        static_cast<size_t>(count) > Reader().Remaining() / (bytesEach == 0 ? 1 : bytesEach))
        throw CArchiveException(what);
    return count;
}

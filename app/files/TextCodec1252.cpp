/*
 * Converts text between Windows-1252 bytes and QString, one byte for each UTF-16 unit, so lengths
 * match on both sides. Decoding indexes kHigh with bytes 0x80..0x9F and encoding searches the same
 * table backwards. EncodeCp1252 calls AppendCp1252, which makes the room that WriteCp1252 then
 * fills.
 */
#include "files/TextCodec1252.h"

#include <array>

namespace {
// Unicode values of bytes 0x80..0x9F; undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char EncodeChar(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    // The euro sign 0x20AC is found at index 0 and becomes byte 0x80.
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<char>(0x80 + i);
    // A character beyond U+FFFF is two surrogate units, so it becomes two question marks.
    return '?';
}
} // namespace

QString DecodeCp1252(std::string_view bytes) {
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* d = out.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return out;
}

char* WriteCp1252(char* dst, const QString& text) {
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        *dst++ = EncodeChar(s[i].unicode());
    return dst;
}

void AppendCp1252(QByteArray& out, const QString& text) {
    const qsizetype start = out.size();
    // Grown before data() is taken, since growing may move the buffer.
    out.resize(start + text.size());
    WriteCp1252(out.data() + start, text);
}

QByteArray EncodeCp1252(const QString& text) {
    QByteArray out;
    AppendCp1252(out, text);
    return out;
}

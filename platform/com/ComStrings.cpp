// GUID texts and automation strings.
#include "ComBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Converts GUIDs to and from their braced text, manages BSTR memory and translates between UTF-8
// and UTF-16. A BSTR points at its characters, just behind a length prefix, so the allocation,
// length and free functions must agree on that layout. SysAllocString and SysAllocStringUtf8 both
// end in SysAllocStringLen. Malformed text does not stop a conversion: the decoders put U+FFFD in
// its place and carry on.
std::string GuidToText(const GUID& g) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buf;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads digits from a fixed place, most significant first: "1F" gives 1 * 16 + 15 = 31. The caller
// must have checked that s reaches at + digits. *out is written only on success.
bool HexField(std::string_view s, size_t at, size_t digits, uint64_t* out) {
    uint64_t v = 0;
    for (size_t i = 0; i < digits; ++i) {
        int d = HexDigit(s[at + i]);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<uint64_t>(d);
    }
    *out = v;
    return true;
}
} // namespace

bool GuidFromText(std::string_view s, GUID* out) {
    // The length is tested first, which makes the fixed indexes here and in the HexField calls
    // valid.
    if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
        s[24] != '-')
        return false;
    // Filled locally and copied at the end, so a malformed text leaves *out untouched.
    GUID g{};
    uint64_t v = 0;
    if (!HexField(s, 1, 8, &v))
        return false;
    g.Data1 = static_cast<uint32_t>(v);
    if (!HexField(s, 10, 4, &v))
        return false;
    g.Data2 = static_cast<uint16_t>(v);
    if (!HexField(s, 15, 4, &v))
        return false;
    g.Data3 = static_cast<uint16_t>(v);
    // Offsets of the eight Data4 bytes. The step from 22 to 25 skips the dash at 24, and the last
    // pair ends just before the brace at 37.
    const size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!HexField(s, at[i], 2, &v))
            return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    *out = g;
    return true;
}

// The byte length sits in the 4 bytes before the characters; the block is 8-byte aligned.
BSTR SysAllocStringLen(LPCOLESTR s, UINT chars) {
    // Keeps the byte count within the 32-bit prefix: 0x3FFFFFF0 characters take 0x7FFFFFE0 bytes.
    if (chars > 0x3FFFFFF0u)
        return nullptr;
    const size_t bytes = size_t(chars) * sizeof(OLECHAR);
    // Prefix, characters and terminator: three characters need 4 + 6 + 2 = 12 bytes.
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t len = static_cast<uint32_t>(bytes);
    std::memcpy(block, &len, sizeof len);
    auto* str = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    // A null source asks for a zero-filled buffer of the given length.
    if (s)
        std::memcpy(str, s, bytes);
    else
        std::memset(str, 0, bytes);
    str[chars] = 0;
    return str;
}

BSTR SysAllocString(LPCOLESTR s) {
    if (!s)
        return nullptr;
    UINT n = 0;
    while (s[n])
        ++n;
    return SysAllocStringLen(s, n);
}

void SysFreeString(BSTR s) {
    // Steps back to the address malloc returned, so s must come from the allocators above.
    if (s)
        std::free(reinterpret_cast<unsigned char*>(s) - sizeof(uint32_t));
}

UINT SysStringByteLen(BSTR s) {
    if (!s)
        return 0;
    uint32_t len;
    std::memcpy(&len, reinterpret_cast<unsigned char*>(s) - sizeof(uint32_t), sizeof len);
    return len;
}

// Uses the stored length, so zero characters inside the string are counted.
UINT SysStringLen(BSTR s) { return SysStringByteLen(s) / sizeof(OLECHAR); }

std::u16string Utf8ToUtf16(std::string_view in) {
    std::u16string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        // Stays in place for a byte that cannot start a sequence; such a byte is consumed alone.
        uint32_t cp = 0xFFFD;
        size_t extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        }
        // k counts the bytes consumed. E2 82 AC goes 0x2, 0x82, 0x20AC. A byte that breaks a
        // sequence is not consumed: E2 41 gives U+FFFD and then 'A'.
        size_t k = 1;
        for (; k <= extra && i + k < in.size(); ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (k != extra + 1 || cp > 0x10FFFF)
            cp = 0xFFFD;
        i += k;
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into D83D
        // and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        // Joins a high half with the low half that follows it, and the extra ++i skips the latter.
        // A half without its partner becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        // Picks the shortest form that holds the value: U+00E9 becomes C3 A9, U+20AC becomes E2 82
        // AC.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

BSTR SysAllocStringUtf8(std::string_view utf8) {
    const std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

// Goes by the stored length, so embedded zeros survive. Null gives an empty string, and s is not
// freed.
std::string BstrToUtf8(BSTR s) { return s ? Utf16ToUtf8(std::u16string_view(s, SysStringLen(s))) : std::string(); }

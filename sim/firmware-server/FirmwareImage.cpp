#include "FirmwareImage.h"

#include <cstdint>

namespace tremora::sim {

namespace {
void PutLe(QByteArray& b, int at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char(v >> (8 * i));
}
} // namespace

QByteArray MakeFirmwareElf(int dataBytes, unsigned seed) {
    const int words = dataBytes / 4;
    constexpr int kHeaders = 52 + 32;
    QByteArray f(kHeaders, '\0');
    f.replace(0, 7, QByteArray("\x7f" "ELF\x01\x01\x01", 7)); // 32-bit, little-endian
    PutLe(f, 16, 2, 2);       // executable
    PutLe(f, 18, 40, 2);      // ARM
    PutLe(f, 20, 1, 4);
    PutLe(f, 28, 52, 4);      // program headers right after the file header
    PutLe(f, 40, 52, 2);
    PutLe(f, 42, 32, 2);
    PutLe(f, 44, 1, 2);
    PutLe(f, 52 + 0, 1, 4);   // PT_LOAD
    PutLe(f, 52 + 4, kHeaders, 4);
    PutLe(f, 52 + 8, 0x1000, 4);
    PutLe(f, 52 + 12, 0x1000, 4);
    PutLe(f, 52 + 16, uint32_t(words * 4), 4);
    PutLe(f, 52 + 20, uint32_t(words * 4), 4);
    PutLe(f, 52 + 24, 5, 4);  // read + execute
    f.resize(kHeaders + words * 4);
    uint32_t x = 0x9E3779B9u * (seed + 1);
    for (int i = kHeaders; i < f.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        f[i] = char(x >> 24);
    }
    return f;
}

} // namespace tremora::sim

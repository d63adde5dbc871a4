#pragma once
// A firmware file of the form the programming library reads: a 32-bit little-endian ELF
// with one segment of pseudo-random bytes at flash address 0x1000.

#include <QByteArray>

namespace tremora::sim {

// dataBytes of segment data (rounded down to whole 4-byte words), after the headers.
QByteArray MakeFirmwareElf(int dataBytes, unsigned seed = 1);

} // namespace tremora::sim

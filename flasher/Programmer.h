// The programming run and the port scan, over a ByteLink and a FileSource.
#pragma once

#include "ByteLink.h"
#include "FirmwareFile.h"

#include <cstdint>

namespace burnkit {

inline constexpr uint8_t kCmdIdentify = 1;
inline constexpr uint8_t kCmdWriteBlock = 5;
inline constexpr uint8_t kCmdErase = 6;
inline constexpr size_t kBlockPayload = 8 + kBlockData;

// How long the meter may take before the first byte of a reply. Erasing the flash is slow.
inline constexpr int kIdentifyWaitMs = 2000;
inline constexpr int kEraseWaitMs = 20000;
inline constexpr int kBlockWaitMs = 2000;

// Sum of the second word of every 16-byte row from 0x1000 to the end of the image.
uint32_t ImageChecksum(const uint8_t* image);

// Told after each block that left the port: blocks sent so far and in all (the checksum
// frame included).
struct ProgressSink {
    void (*report)(void* context, int32_t sent, int32_t total) = nullptr;
    void* context = nullptr;
    int32_t total = 0;
};

// Erase, both passes over the program headers, the blocks and the checksum frame. image
// (kImageSize bytes, 0xFF) receives every block sent. Returns 0 or a ProgFirmware code.
int ProgramImage(FileSource& file, const ElfHeader& header, ByteLink& port, uint8_t* image,
                 const ProgressSink& progress = {});

// ProgFirmware and GetDeviceVersion behind the exports.
int32_t ProgFirmware(const char* path, const char* port, ProgressSink progress = {});
int32_t GetDeviceVersion();

}  // namespace burnkit

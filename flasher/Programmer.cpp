/*
 * Programs a meter from an ELF file and scans the ports for one that answers. ProgFirmware checks
 * the file, opens and sets up the port, then hands both to ProgramImage, which erases, sends the
 * segments in 128-byte blocks and ends with a checksum frame. The image buffer links the two
 * halves of that run: each block sent is copied into it, and the checksum is computed from it.
 * GetDeviceVersion sets up ports in the same way but only asks each one to identify itself.
 */
#include "Programmer.h"

#include "Diagnostics.h"
#include "PortResolver.h"
#include "SerialPort.h"
#include "UsbExchange.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace burnkit {
namespace {

const std::string kTag = "Open port for writing firmware";

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// A block that did not leave the port means the meter is gone: finishing with 0 would
// report a half-written meter as programmed. Replies are still not examined.
bool SendBlock(ByteLink& port, const uint8_t* payload) {
    // Only -1 stops the run; with any other result of the exchange the next block goes out.
    uint8_t reply[1];
    return UsbExchange(port, kCmdWriteBlock, payload, kBlockPayload, reply, sizeof reply, kBlockWaitMs) != -1;
}

// A bad line of ports.conf shows among the diagnostic texts too.
void ReportPortsProblem(const std::string& report) { Diag(report); }

}  // namespace

uint32_t ImageChecksum(const uint8_t* image) {
    uint32_t sum = 0;
    // The words read are at 0x1004, 0x1014 and so on up to 0x7FFF4, so the last one still lies
    // inside the image. The sum wraps at 32 bits, and a row no block has filled adds 0xFFFFFFFF.
    for (uint32_t at = kFirstAddress + 4; at < kImageSize; at += 16)
        sum += uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
               uint32_t(image[at + 3]) << 24;
    return sum;
}

int ProgramImage(FileSource& file, const ElfHeader& header, ByteLink& port, uint8_t* image,
                 const ProgressSink& progress) {
    int32_t sent = 0;
    auto blockSent = [&] {
        ++sent;
        // The total never falls below the count, even with a default sink whose total is 0.
        if (progress.report)
            progress.report(progress.context, sent, std::max(sent, progress.total));
    };
    Diag(kTag + " - Erase firmware");
    const int erased = UsbExchange(port, kCmdErase, nullptr, 0, nullptr, 0, kEraseWaitMs);
    if (erased < 0)
        return erased;

    Diag(kTag + " - get total length");
    uint8_t ph[kProgramHeaderSize];
    if (!file.Seek(header.phoff))
        return 6;
    // This pass keeps nothing from the headers; it only makes an unreadable one end the run before
    // the first block goes out.
    for (uint32_t i = 0; i < header.phnum; ++i)
        if (file.Read(ph, sizeof ph) != sizeof ph)
            return 6;

    Diag(kTag + " - read sections");
    if (!file.Seek(header.phoff))
        return 7;
    uint8_t payload[kBlockPayload];
    for (uint32_t i = 0; i < header.phnum; ++i) {
        if (file.Read(ph, sizeof ph) != sizeof ph)
            return 7;
        // Reading segment data moves the file position, so the place of the next header is worked
        // out here: with phoff 52, the header after the first is at 84.
        const uint64_t next = uint64_t(header.phoff) + uint64_t(i + 1) * kProgramHeaderSize;
        const ProgramHeader seg = ParseProgramHeader(ph);
        if (!file.Seek(seg.offset))
            return 8;
        uint32_t address = seg.paddr;  // 32 bits, as the meter counts
        for (uint64_t done = 0; done < seg.filesz; done += kBlockData) {
            // For a filesz of 200 the first block carries 32 words (128 bytes) and the second 72 /
            // 4 = 18 words (72 bytes); its other 56 bytes stay 0xFF.
            const size_t words = size_t(std::min<uint64_t>((seg.filesz - done) / 4, kBlockData / 4));
            const size_t count = words * 4;
            std::memset(payload + 8, 0xFF, kBlockData);
            if (count && file.Read(payload + 8, count) != count)
                return 8;
            // Blocks outside this range are still read above, which keeps the file position in
            // step with the address.
            if (address >= kFirstAddress && address < kEndAddress) {
                if (address < kImageSize)
                    std::memcpy(image + address, payload + 8, std::min<size_t>(count, kImageSize - address));
                PutLe32(payload, address);
                PutLe32(payload + 4, uint32_t(count));
                Diag(kTag + " - read usb");
                if (!SendBlock(port, payload))
                    return -1;
                blockSent();
            }
            address += kBlockData;
        }
        if (!file.Seek(next))
            return 7;
    }

    Diag(kTag + " - checksum");
    // The sum travels as a 4-byte block for 0x1000. ImageChecksum starts at 0x1004 and leaves that
    // word out, so the value does not depend on itself.
    PutLe32(payload, kFirstAddress);
    PutLe32(payload + 4, 4);
    PutLe32(payload + 8, ImageChecksum(image));
    std::memset(payload + 12, 0xFF, kBlockPayload - 12);
    if (!SendBlock(port, payload))
        return -1;
    blockSent();
    return 0;
}

int32_t ProgFirmware(const char* path, const char* portText, ProgressSink progress) {
    // Allocated before the file is opened, as the export's catch block relies on. Bytes that no
    // block covers enter the checksum as 0xFF.
    std::vector<uint8_t> image(kImageSize, 0xFF);
    StdioFile file;
    if (!path || !file.Open(path))
        return 1;
    // The whole file is checked before the meter is erased: a file cut short must not leave
    // the meter without firmware.
    ElfHeader header;
    uint64_t blocks = 0;
    if (const int bad = CheckFirmwareFile(file, header, &blocks))
        return bad;
    // One more than the data blocks, for the checksum frame: 10 blocks give a total of 11.
    progress.total = int32_t(std::min<uint64_t>(blocks + 1, INT32_MAX));

    Diag(kTag);
    Diag(portText ? portText : "");
    tremora::ports::SetProblemListener(&ReportPortsProblem);
    int number = 0;
    // The port is looked at only after the file has passed, so a bad file is reported first even
    // when the port is wrong too.
    if (!portText || !tremora::ports::ParsePortNumber(portText, number))
        return 3;
    const std::string device = tremora::ports::ResolvePort(number);
    SerialPort port;
    if (device.empty() || !port.Open(device))
        return 3;
    Diag(kTag + " - GetCommState");
    // Must come before the next two steps: both the line settings and the timeouts are built on
    // the settings read here.
    if (!port.ReadSettings())
        return 4;
    Diag(kTag + " - SetCommState");
    if (!port.ApplyLineSettings())
        return 5;
    Diag(std::to_string(port.OldInterByteTimeoutMs()));
    port.ApplyTimeouts();
    return ProgramImage(file, header, port, image.data(), progress);
}

int32_t GetDeviceVersion() {
    Diag("Finding device");
    tremora::ports::SetProblemListener(&ReportPortsProblem);
    int32_t result = 0;
    const auto ports = tremora::ports::ListPorts();
    // Numbers are tried in ascending order, so the lowest port that answers wins, whatever the
    // order of the list.
    for (int number = 0; number <= tremora::ports::kMaxPortNumber; ++number) {
        std::string device;
        for (const auto& e : ports)
            if (e.number == number)
                device = e.path;
        if (device.empty())
            continue;
        Diag(device);
        SerialPort port;
        // A port that cannot be opened leaves the result of an earlier port standing.
        if (!port.Open(device))
            continue;
        Diag("GetCommState");
        if (!port.ReadSettings()) {
            result = port.lastError();
            continue;
        }
        Diag("SetCommState");
        if (!port.ApplyLineSettings()) {
            result = port.lastError();
            continue;
        }
        Diag(std::to_string(port.OldInterByteTimeoutMs()));
        port.ApplyTimeouts();
        result = 0;
        Diag("ReadUSB");
        uint8_t record[12];
        // Only a full 12-byte record counts; its first four bytes are the version, low byte first,
        // so 01 02 00 00 gives 513.
        if (UsbExchange(port, kCmdIdentify, nullptr, 0, record, sizeof record, kIdentifyWaitMs) == 12) {
            Diag("Success!");
            return int32_t(uint32_t(record[0]) | uint32_t(record[1]) << 8 | uint32_t(record[2]) << 16 |
                           uint32_t(record[3]) << 24);
        }
        result = -7;
    }
    // System errors are stored as positive numbers and silence as -7; both leave as negatives, and
    // 0 stays 0.
    return -std::abs(result);
}

}  // namespace burnkit

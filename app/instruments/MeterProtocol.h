#pragma once
// Requests and replies of the serial meter family as pure functions over byte buffers.
// Requests: 0x02, command, parameter byte count, 32-bit little-endian parameters, 0x03.
// Replies: three leading bytes, the payload, one trailing byte; the payload is taken by
// position and never checked.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace meter {

enum Command : uint8_t { CmdIdentify = 0x01, CmdLogCount = 0x02, CmdLogHeader = 0x03, CmdLogBody = 0x04 };

constexpr int kReplyLead = 3;       // bytes before the payload
constexpr int kIdentifyReply = 16;  // 3 + 12 + 1
constexpr int kLogCountReply = 8;   // 3 + 4 + 1
constexpr int kLogHeaderReply = 60; // 3 + 56 + 1
constexpr int kHeaderSize = 56;
constexpr int kBodyOffset = 52;     // where a log's body starts in the meter's memory
constexpr int kBodyChunk = 255;
constexpr int kDataRecordSize = 136;

// The 4 bytes of a 32-bit value, least significant first.
QByteArray Int32ToBytes(int32_t value);
QByteArray BuildRequest(uint8_t command);
QByteArray BuildRequest(uint8_t command, int32_t p1);
QByteArray BuildRequest(uint8_t command, int32_t p1, int32_t p2);

// The payload of a reply: bytes after the three leading ones, without the trailing byte.
// A reply too short to hold a trailing byte gives what there is after the lead.
QByteArray Payload(const QByteArray& reply);

// Little-endian readers that count missing bytes as 0.
int32_t ReadInt32(const QByteArray& bytes, int offset);
uint32_t ReadUInt32(const QByteArray& bytes, int offset);
uint8_t ReadUInt8(const QByteArray& bytes, int offset);
double ReadDouble(const QByteArray& bytes, int offset);

struct MeterInfo {
    int32_t lFirmwareVersion = 0;
    int32_t lModel = 0;
    int32_t lSerialNumber = 0;
};
// From an identification reply (its bytes 4..15). False when those bytes did not all arrive.
bool DecodeMeterInfo(const QByteArray& reply, MeterInfo& info);

struct LogHeaderRecord {
    int32_t lLength = 0;          // body read from offset 52 up to this length
    int32_t lFirmwareVersion = 0; // x 100
    int32_t lModel = 0;
    int32_t lSerialNumber = 0;
    int32_t lRange = 0;
    int32_t lIntegration = 0;
    int32_t lWeighting = 0;
    int32_t lApplication = 0;
    int32_t lUnits = 0;
    uint8_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    std::array<uint8_t, 13> calibration{};

    uint8_t calDueDay() const { return calibration[3]; }
    uint8_t calDueMonth() const { return calibration[4]; }
    uint8_t calDueYear() const { return calibration[5]; }
};
// From the 56 payload bytes of a header reply; missing bytes read as 0.
LogHeaderRecord DecodeLogHeader(const QByteArray& payload);

struct LogDataRecord {
    uint8_t endSecond = 0, endMinute = 0, endHour = 0, endDay = 0, endMonth = 0, endYear = 0;
    uint32_t lDuration = 0; // seconds
    std::array<double, 3> adResult{};
    std::array<double, 3> adSetB{};
    std::array<double, 3> adSetA{};
    double dExtra = 0;
    std::array<int32_t, 3> alOverload{};
    QByteArray name; // up to 8 bytes, cut at the first 0 byte
};
// From the first 136 body bytes; missing bytes read as 0.
LogDataRecord DecodeLogData(const QByteArray& body);

} // namespace meter

/*
 * Builds request frames for the meter and decodes its replies by fixed byte offsets. The decoders
 * rest on the little-endian readers, which in turn go through ReadUInt8, so its bounds check
 * covers them all and a short reply yields zeros. DecodeMeterInfo takes a whole reply with its
 * leading bytes, whereas DecodeLogHeader and DecodeLogData count from the first byte of the
 * payload or body.
 */
#include "instruments/MeterProtocol.h"

#include <cstring>

namespace meter {

QByteArray Int32ToBytes(int32_t value) {
    // Shifting an unsigned copy keeps negative values well defined: -2 becomes FE FF FF FF.
    const auto u = static_cast<uint32_t>(value);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return b;
}

// The count is a single byte, so parameters must stay within 255 bytes; the builders below pass 0,
// 4 or 8. Command 0x04 with 1 and 52 gives 02 04 08 01 00 00 00 34 00 00 00 03.
static QByteArray Frame(uint8_t command, const QByteArray& params) {
    QByteArray r;
    r.reserve(4 + params.size());
    r.append(char(0x02));
    r.append(static_cast<char>(command));
    r.append(static_cast<char>(params.size()));
    r.append(params);
    r.append(char(0x03));
    return r;
}

QByteArray BuildRequest(uint8_t command) { return Frame(command, {}); }
QByteArray BuildRequest(uint8_t command, int32_t p1) { return Frame(command, Int32ToBytes(p1)); }
QByteArray BuildRequest(uint8_t command, int32_t p1, int32_t p2) {
    return Frame(command, Int32ToBytes(p1) + Int32ToBytes(p2));
}

QByteArray Payload(const QByteArray& reply) {
    if (reply.size() <= kReplyLead)
        return {};
    if (reply.size() == kReplyLead + 1)
        return reply.mid(kReplyLead);
    // An 8-byte log count reply gives the 4 bytes at offsets 3 to 6.
    return reply.mid(kReplyLead, reply.size() - kReplyLead - 1);
}

uint8_t ReadUInt8(const QByteArray& bytes, int offset) {
    if (offset < 0 || offset >= bytes.size())
        return 0;
    return static_cast<uint8_t>(bytes[offset]);
}

uint32_t ReadUInt32(const QByteArray& bytes, int offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(ReadUInt8(bytes, offset + i)) << (8 * i);
    return v;
}

int32_t ReadInt32(const QByteArray& bytes, int offset) { return static_cast<int32_t>(ReadUInt32(bytes, offset)); }

// Assembling the bits in an integer makes the result independent of the host's byte order; memcpy
// then reinterprets them without breaking aliasing rules.
double ReadDouble(const QByteArray& bytes, int offset) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(ReadUInt8(bytes, offset + i)) << (8 * i);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

bool DecodeMeterInfo(const QByteArray& reply, MeterInfo& info) {
    // The trailing byte is not required: 15 bytes are enough. On failure info is left untouched.
    if (reply.size() < kReplyLead + 12)
        return false;
    info.lFirmwareVersion = ReadInt32(reply, 3);
    info.lModel = ReadInt32(reply, 7);
    info.lSerialNumber = ReadInt32(reply, 11);
    return true;
}

// Nine 32-bit values fill bytes 0 to 35, the start time 36 to 41 and the calibration bytes 42 to
// 54.
LogHeaderRecord DecodeLogHeader(const QByteArray& p) {
    LogHeaderRecord h;
    h.lLength = ReadInt32(p, 0);
    h.lFirmwareVersion = ReadInt32(p, 4);
    h.lModel = ReadInt32(p, 8);
    h.lSerialNumber = ReadInt32(p, 12);
    h.lRange = ReadInt32(p, 16);
    h.lIntegration = ReadInt32(p, 20);
    h.lWeighting = ReadInt32(p, 24);
    h.lApplication = ReadInt32(p, 28);
    h.lUnits = ReadInt32(p, 32);
    h.second = ReadUInt8(p, 36);
    h.minute = ReadUInt8(p, 37);
    h.hour = ReadUInt8(p, 38);
    h.day = ReadUInt8(p, 39);
    h.month = ReadUInt8(p, 40);
    h.year = ReadUInt8(p, 41);
    for (int i = 0; i < 13; ++i)
        h.calibration[static_cast<size_t>(i)] = ReadUInt8(p, 42 + i);
    return h;
}

LogDataRecord DecodeLogData(const QByteArray& body) {
    LogDataRecord d;
    d.endSecond = ReadUInt8(body, 0);
    d.endMinute = ReadUInt8(body, 1);
    d.endHour = ReadUInt8(body, 2);
    d.endDay = ReadUInt8(body, 3);
    d.endMonth = ReadUInt8(body, 4);
    d.endYear = ReadUInt8(body, 5);
    d.lDuration = ReadUInt32(body, 8);
    // The three arrays lie one after another, 24 bytes each: results from 16, adSetB from 40,
    // adSetA from 64. The overload flags are 4 bytes wide, from 112 to 123.
    for (int a = 0; a < 3; ++a) {
        d.adResult[static_cast<size_t>(a)] = ReadDouble(body, 16 + 8 * a);
        d.adSetB[static_cast<size_t>(a)] = ReadDouble(body, 40 + 8 * a);
        d.adSetA[static_cast<size_t>(a)] = ReadDouble(body, 64 + 8 * a);
        d.alOverload[static_cast<size_t>(a)] = ReadInt32(body, 112 + 4 * a);
    }
    d.dExtra = ReadDouble(body, 104);
    for (int i = 0; i < 8; ++i) {
        const uint8_t c = ReadUInt8(body, 124 + i);
        // Missing bytes also read as 0, so a body cut short ends the name here too.
        if (c == 0)
            break;
        d.name.append(static_cast<char>(c));
    }
    return d;
}

} // namespace meter

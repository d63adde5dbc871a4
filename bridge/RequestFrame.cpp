/*
 * Turns an instruction number, an index text and an offset into one fixed-size request frame. A
 * table row decides which of these fields the frame carries, and only those are checked. The
 * caller's frame is written at the very end, so a refused request leaves it untouched.
 */
#include "RequestFrame.h"

#include <cstdio>

namespace {
constexpr uint8_t kEnq = 0x05, kStx = 0x02, kEtx = 0x03, kAck = 0x06, kFill = 0xAA;
constexpr int32_t kMaxOffset = 99999999; // eight decimal digits

struct Instruction {
    const char* label;
    uint8_t code;     // second byte after 0x05; 0 for the acknowledgement
    bool usesIndex;
    bool usesOffset;
};
// The labels keep their inner and trailing blanks: readers of old logs compare them.
constexpr Instruction kInstructions[] = {
    {"*** Request Headers           ***  ", 0x10, false, false},
    {"*** Request Header Length     ***  ", 0x11, true, false},
    {"*** Send acknowledgement      ***  ", 0, false, false},
    {"*** Request Measurement Record ***  ", 0x13, true, false},
    {"*** Request Time History Record ***  ", 0x14, true, true},
};
} // namespace

std::string BuildRequestFrame(int32_t instruction, std::u16string_view index, int32_t offset, RequestFrame* out) {
    if (instruction < 1 || instruction > 5)
        return "Unknown instruction " + std::to_string(instruction) + ": only 1 to 5 are defined";
    // Instructions count from 1 and rows from 0, so the row order is part of the protocol.
    const Instruction& ins = kInstructions[instruction - 1];
    if (ins.usesIndex && index.size() < 4)
        return "The index text of instruction " + std::to_string(instruction) + " needs four characters";
    // The limits keep the field at eight characters: a larger number would need nine, and a
    // negative one would bring a minus sign.
    if (ins.usesOffset && (offset < 0 || offset > kMaxOffset))
        return "The offset " + std::to_string(offset) + " of instruction 5 is outside 0 to 99,999,999";

    RequestFrame f;
    f.label = ins.label;
    // Filling first settles the unused tail: instruction 1 becomes 05 10 and then 22 bytes of AA.
    f.bytes.fill(kFill);
    size_t n = 0;
    if (instruction == 3) {
        f.bytes[n++] = kAck;
    } else {
        f.bytes[n++] = kEnq;
        f.bytes[n++] = ins.code;
        if (ins.usesIndex) {
            f.bytes[n++] = kStx;
            for (size_t i = 0; i < 4; ++i)
                f.bytes[n++] = static_cast<uint8_t>(index[i] & 0xFF); // low 8 bits of each character
            if (ins.usesOffset) {
                char digits[16];
                // With index "0001" and offset 250 the digits are "00000250", and the frame uses 2
                // + 1 + 4 + 8 + 1 = 16 of its 24 bytes, the longest case.
                std::snprintf(digits, sizeof digits, "%08d", offset);
                for (size_t i = 0; i < 8; ++i)
                    f.bytes[n++] = static_cast<uint8_t>(digits[i]);
            }
            f.bytes[n++] = kEtx;
        }
    }
    *out = f;
    return {};
}

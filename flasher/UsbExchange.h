// One bootloader command and its reply: 0x02 cmd L payload 0x03 out, 0x02 cmd N payload 0x03 back.
#pragma once

#include "ByteLink.h"

#include <cstddef>
#include <cstdint>

namespace burnkit {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr size_t kMaxPayload = 252;  // the frame is built in 256 bytes

// Returns the number of payload bytes read into reply (at most capacity), or:
// -1 the frame did not go out whole, -2 no 0x02 first, -3 another command code,
// -4 no length byte, -5 the payload read failed, -6 no closing 0x03.
// replyWaitMs bounds the wait for the reply's first byte.
int UsbExchange(ByteLink& port, uint8_t command, const uint8_t* payload, size_t length, uint8_t* reply,
                size_t capacity, int replyWaitMs);

}  // namespace burnkit

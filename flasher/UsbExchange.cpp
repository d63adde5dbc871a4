/*
 * Runs one command and reply over a byte link as a single blocking call that keeps no state
 * between calls. The frame goes out in one write, then the reply is read field by field, and the
 * first field that fails ends the call with its own code. Only the first reply byte gets the
 * caller's wait; later reads use the short inter-byte timeout.
 */
#include "UsbExchange.h"

#include "Diagnostics.h"

#include <algorithm>
#include <cstring>

namespace burnkit {

int UsbExchange(ByteLink& port, uint8_t command, const uint8_t* payload, size_t length, uint8_t* reply,
                size_t capacity, int replyWaitMs) {
    // The largest payload fills the buffer exactly: 3 bytes ahead of it, 252 of payload and the
    // closing byte make 256. The limit also lets the length fit its single byte.
    if (length > kMaxPayload)
        return -1;
    uint8_t frame[256];
    frame[0] = kStx;
    frame[1] = command;
    frame[2] = static_cast<uint8_t>(length);
    // With no payload the pointer is never touched, so it may be null.
    if (length)
        std::memcpy(frame + 3, payload, length);
    frame[3 + length] = kEtx;

    Diag("WriteFile");
    const long written = port.Write(frame, length + 4);
    if (written < 0 || size_t(written) != length + 4)
        return -1;

    uint8_t byte = 0;
    Diag("ReadFile 1");
    long n = port.Read(&byte, 1, replyWaitMs);
    if (n != 1 || byte != kStx) {
        Diag(n == 1 ? "ReadFile 1 a" : "ReadFile 1 b");
        uint8_t discard = 0;
        if (port.Read(&discard, 1, kInterByteTimeoutMs) < 0)
            Diag("ReadFile 1 c");
        return -2;
    }
    Diag("ReadFile 2");
    if (port.Read(&byte, 1, kInterByteTimeoutMs) != 1 || byte != command)
        return -3;
    Diag("ReadFile 3");
    if (port.Read(&byte, 1, kInterByteTimeoutMs) != 1)
        return -4;
    const size_t declared = byte;

    // Stays 0 when the reply declares no payload or the caller offers no room; reply is not
    // written then.
    int result = 0;
    if (capacity > 0 && declared > 0) {
        Diag("ReadFile 4");
        n = port.Read(reply, std::min(declared, capacity), kInterByteTimeoutMs);
        if (n < 0)
            return -5;
        result = int(n);
    }
    Diag("ReadFile 5");
    n = port.Read(&byte, 1, kInterByteTimeoutMs);
    if (n < 0) {
        Diag("ReadFile 5 not zero");
        return -6;
    }
    if (n == 0) {
        Diag("ReadFile 5 read not 1");
        return -6;
    }
    if (byte != kEtx) {
        Diag("ReadFile 5 buffer not USB_ETX");
        return -6;
    }
    return result;
}

}  // namespace burnkit

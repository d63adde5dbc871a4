// Low-latency mode of a serial device while we hold it. A USB serial converter keeps what
// it receives until its latency timer runs out (16 ms by default on common ones) before it
// hands the bytes on, so in a stop-and-wait exchange that timer, not the wire, sets the
// pace. Asking the driver for ASYNC_LOW_LATENCY makes the common converter drivers use
// their shortest timer. A device that refuses (a pseudo-terminal, a UART without the
// setting) works as before: the refusal is no error and nothing is reported.
#pragma once

namespace tremora::ports {

class LowLatencyMode {
public:
    // Asks for low latency on the open descriptor fd. True when the device is in low-latency
    // mode afterwards (it may have been before).
    bool Enable(int fd);
    // Puts the low-latency flag back as Enable found it, when Enable changed it; harmless
    // otherwise. Call it before closing the descriptor.
    void Restore();
    // True while a flag changed by Enable waits to be restored.
    bool changed() const { return fd_ >= 0; }

    // The ioctl behind both (tests put a fake device here); nullptr restores the real one.
    using Ioctl = int (*)(int fd, unsigned long request, void* arg);
    static void SetIoctlForTests(Ioctl ioctl);

private:
    int fd_ = -1; // the descriptor whose flag Enable switched on
};

} // namespace tremora::ports

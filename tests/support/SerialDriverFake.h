#pragma once
// A serial driver that takes the low-latency flag, put behind the ports' serial-settings
// ioctl: a pseudo-terminal then stands for a USB converter. Every descriptor answers
// TIOCGSERIAL and TIOCSSERIAL from one table of flags.
#include "LowLatency.h"

#include <cerrno>
#include <linux/serial.h>
#include <map>
#include <sys/ioctl.h>

struct SerialDriverFake {
    static inline std::map<int, int> flags; // by descriptor; a new one starts with startFlags
    static inline int startFlags = 0;
    static inline int sets = 0;           // TIOCSSERIAL calls taken
    static inline bool refuseSet = false; // TIOCSSERIAL fails with EPERM

    static int Ioctl(int fd, unsigned long request, void* arg) {
        auto* s = static_cast<serial_struct*>(arg);
        if (!flags.count(fd))
            flags[fd] = startFlags;
        if (request == TIOCGSERIAL) {
            *s = serial_struct{};
            s->flags = flags[fd];
            s->type = 4; // as a real driver reports; must go back unchanged
            return 0;
        }
        if (request == TIOCSSERIAL) {
            if (refuseSet || s->type != 4) {
                errno = EPERM;
                return -1;
            }
            ++sets;
            flags[fd] = s->flags;
            return 0;
        }
        errno = ENOTTY;
        return -1;
    }

    // Installs the fake with a clean table; the destructor puts the real ioctl back.
    SerialDriverFake() {
        flags.clear();
        startFlags = 0;
        sets = 0;
        refuseSet = false;
        tremora::ports::LowLatencyMode::SetIoctlForTests(&Ioctl);
    }
    ~SerialDriverFake() { tremora::ports::LowLatencyMode::SetIoctlForTests(nullptr); }
    SerialDriverFake(const SerialDriverFake&) = delete;
    SerialDriverFake& operator=(const SerialDriverFake&) = delete;

    // The flags of the one descriptor the code under test used (-1 when none was asked).
    static int onlyFlags() { return flags.size() == 1 ? flags.begin()->second : -1; }
};

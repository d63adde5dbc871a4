#pragma once
// The programming library as the firmware update sees it. ProgFirmware blocks until the
// meter is programmed (up to 20 minutes) and is called off the window's thread.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

class Flasher {
public:
    virtual ~Flasher() = default;
    // Makes ProgFirmware callable; false with a reason when the library cannot be loaded.
    virtual bool load(QString& error) = 0;
    // Blocks sent so far and in all; called on the programming thread.
    using Progress = std::function<void(int sent, int total)>;
    // path: the firmware file in the local 8-bit encoding; port: the decimal port number.
    virtual int32_t ProgFirmware(const QByteArray& path, const QByteArray& port, const Progress& progress = {}) = 0;
};

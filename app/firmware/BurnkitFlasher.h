#pragma once
// ProgFirmware of libBurnkit.so, loaded on first use: next to the program first, then
// wherever the dynamic linker finds it (LD_LIBRARY_PATH, the system's library folders).

#include "firmware/Flasher.h"

#include <QLibrary>
#include <QStringList>

class BurnkitFlasher : public Flasher {
public:
    // Without candidates: the program's folder, the installed private library folder, then
    // the library's plain name.
    explicit BurnkitFlasher(QStringList candidates = {});
    bool load(QString& error) override;
    int32_t ProgFirmware(const QByteArray& path, const QByteArray& port, const Progress& progress = {}) override;
    // The file that was loaded (for messages and tests).
    QString loadedFrom() const { return loadedFrom_; }

private:
    using ProgFirmwareFn = int32_t (*)(const char*, const char*);
    using ProgressFn = void (*)(void*, int32_t, int32_t);
    using ProgFirmwareWithProgressFn = int32_t (*)(const char*, const char*, ProgressFn, void*);
    QStringList candidates_;
    QLibrary library_;
    ProgFirmwareFn prog_ = nullptr;
    ProgFirmwareWithProgressFn progWithProgress_ = nullptr; // absent from older libraries
    QString loadedFrom_;
};

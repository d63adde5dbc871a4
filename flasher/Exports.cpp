// The library's only entry points. No exception leaves them.
#include "Burnkit.h"

#include "Diagnostics.h"
#include "Programmer.h"

#define BURNKIT_EXPORT __attribute__((visibility("default")))

extern "C" BURNKIT_EXPORT int32_t GetDeviceVersion(void) {
    try {
        return burnkit::GetDeviceVersion();
    } catch (...) {
        return 0;
    }
}

extern "C" BURNKIT_EXPORT int32_t ProgFirmwareWithProgress(const char* path, const char* port,
                                                            BurnkitProgress progress, void* context) {
    try {
        return burnkit::ProgFirmware(path, port, {progress, context, 0});
    } catch (...) {
        return 1;  // only an allocation can throw, and that happens before the file is opened
    }
}

extern "C" BURNKIT_EXPORT int32_t ProgFirmware(const char* path, const char* port) {
    return ProgFirmwareWithProgress(path, port, nullptr, nullptr);
}

namespace {
// Linux tells a library only of loading and unloading; there is no per-thread notice.
__attribute__((constructor)) void OnLoad() { burnkit::Diag("DLL_PROCESS_ATTACH"); }
__attribute__((destructor)) void OnUnload() { burnkit::Diag("DLL_PROCESS_DETACH"); }
}  // namespace

#pragma once
// Extra entry points of the simulated FTCSPI library, for tests and demonstrations: load a
// scenario and read back every library call the converter saw. A test reaches them with
// dlopen("libFTCSPI.so") + dlsym on the same library instance that the bridge loads.
#include <cstdint>

#define ONDRIX_SIM_API extern "C" __attribute__((visibility("default")))

// One library call as the simulated converter saw it.
struct OndrixSimEvent {
    char call[32];          // "SPI_Write", "SPI_Read", "SPI_OpenEx", ...
    uint32_t device;        // converter index, or 0xFFFFFFFF when no device was addressed
    uint32_t status;        // the status the call returned
    uint32_t arg;           // SPI_GetDeviceNameLocID: index; SPI_GetClock/SPI_InitDevice: divisor
    uint32_t arg2;          // SPI_GetDeviceNameLocID: buffer size; SPI_OpenEx: location id
    // Transfers:
    bool clockHigh, dataOutHigh, chipSelectHigh;
    uint32_t chipSelectPin;
    bool controlMsbFirst, controlRisingEdge;
    bool dataMsbFirst, dataRisingEdge; // SPI_Read only
    bool writeData, waitForCompletion; // SPI_Write only
    bool higherPinsAllInactiveLow;
    uint32_t controlBits;
    uint8_t control[4];
    uint32_t dataBits;
    uint32_t dataBytes;     // bytes written, or returned by a read
    const uint8_t* data;    // the bytes written or read; valid until the next reset
};

// Loads a scenario from a file / from text; 0 on success, else 1 (see OndrixSimLastError).
// Loading closes every open handle and clears the call record.
ONDRIX_SIM_API int OndrixSimLoadScenario(const char* path);
ONDRIX_SIM_API int OndrixSimLoadScenarioText(const char* text);
ONDRIX_SIM_API const char* OndrixSimLastError();
ONDRIX_SIM_API uint32_t OndrixSimEventCount();
ONDRIX_SIM_API int OndrixSimGetEvent(uint32_t index, OndrixSimEvent* out);
ONDRIX_SIM_API void OndrixSimClearEvents();
// Open handles right now (a bridge that closes what it opens leaves 0).
ONDRIX_SIM_API uint32_t OndrixSimOpenHandles();

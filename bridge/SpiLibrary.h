#pragma once
// FTCSPI loaded at run time by its file name, so that the library search path picks the build:
// the hardware one next to the bridge, or the simulated one when its folder comes first.
#include "FTCSPI.h"

#include <string>

class SpiLibrary {
public:
    static constexpr const char* kFileName = "libFTCSPI.so";

    SpiLibrary() = default;
    SpiLibrary(const SpiLibrary&) = delete;
    SpiLibrary& operator=(const SpiLibrary&) = delete;
    ~SpiLibrary();

    bool Load(std::string* error);
    bool IsLoaded() const { return m_handle != nullptr; }
    // The library's English text for a status (at most 99 characters).
    std::string ErrorText(FTC_STATUS status) const;

    decltype(&::SPI_GetNumDevices) GetNumDevices = nullptr;
    decltype(&::SPI_GetDeviceNameLocID) GetDeviceNameLocID = nullptr;
    decltype(&::SPI_OpenEx) OpenEx = nullptr;
    decltype(&::SPI_Close) Close = nullptr;
    decltype(&::SPI_InitDevice) InitDevice = nullptr;
    decltype(&::SPI_GetClock) GetClock = nullptr;
    decltype(&::SPI_Write) Write = nullptr;
    decltype(&::SPI_Read) Read = nullptr;
    decltype(&::SPI_GetErrorCodeString) GetErrorCodeString = nullptr;

private:
    void* m_handle = nullptr;
};

#pragma once
// FTCSPI: the SPI library of the USB converter chip (MPSSE mode). Two builds share this
// interface and the file name libFTCSPI.so: the hardware build over libftdi1
// (platform/ftcspi) and the simulated converter with the instrument behind it (sim/ondrix).
// A user picks one by library search path.
#include <cstdint>

#define FTCSPI_API extern "C" __attribute__((visibility("default")))

using FTC_STATUS = uint32_t;
using FTC_HANDLE = uint32_t; // 0 is never a valid handle

enum : FTC_STATUS {
    FTC_SUCCESS = 0,
    FTC_INVALID_HANDLE = 1,
    FTC_DEVICE_NOT_FOUND = 2,
    FTC_DEVICE_NOT_OPENED = 3,
    FTC_IO_ERROR = 4,
    FTC_INSUFFICIENT_RESOURCES = 5,
    FTC_INVALID_PARAMETER = 6,
    FTC_INVALID_DEVICE_INDEX = 7,
    FTC_BUFFER_TOO_SMALL = 8,
    FTC_INVALID_CLOCK_DIVISOR = 9,
    FTC_DEVICE_IN_USE = 10,
    FTC_INVALID_CHIP_SELECT_PIN = 11,
    FTC_INVALID_BIT_COUNT = 12,
    FTC_NULL_POINTER = 13,
    FTC_DEVICE_NOT_INITIALISED = 14,
    FTC_INVALID_LANGUAGE = 15,
    FTC_INVALID_STATUS_CODE = 16,
    FTC_TIMEOUT = 17,
    FTC_SCENARIO_ERROR = 18,
};

// Largest transfer in bytes, for either the control or the data part.
inline constexpr uint32_t FTC_MAX_TRANSFER_BYTES = 65536;
// Largest clock divisor (16 bits); the bus clock is 6 MHz / (1 + divisor).
inline constexpr uint32_t FTC_MAX_CLOCK_DIVISOR = 0xFFFF;

// The pins' state before a transfer. The chip select is driven to the opposite state for the
// duration of the transfer and back afterwards.
struct FtcStartCondition {
    bool clockPinHigh;
    bool dataOutPinHigh;
    bool chipSelectPinHigh;
    uint32_t chipSelectPin; // 0..4: ADBUS3 and the four lower GPIO pins
};

// Whether SPI_Write waits for the device to signal the end of a write on a GPIO input.
struct FtcWriteWait {
    bool waitForCompletion;
    uint32_t waitPin;
    bool waitPinHighWhenDone;
    uint32_t timeoutMs;
};

// The four higher output pins (ACBUS0..3): active = driven, state = level when driven.
struct FtcHigherPins {
    bool pin1Active, pin1High;
    bool pin2Active, pin2High;
    bool pin3Active, pin3High;
    bool pin4Active, pin4High;
};

FTCSPI_API FTC_STATUS SPI_GetNumDevices(uint32_t* numDevices);
FTCSPI_API FTC_STATUS SPI_GetDeviceNameLocID(uint32_t index, char* nameBuffer, uint32_t bufferSize,
                                             uint32_t* locationId);
FTCSPI_API FTC_STATUS SPI_OpenEx(const char* name, uint32_t locationId, FTC_HANDLE* handle);
FTCSPI_API FTC_STATUS SPI_Close(FTC_HANDLE handle);
FTCSPI_API FTC_STATUS SPI_InitDevice(FTC_HANDLE handle, uint32_t clockDivisor);
FTCSPI_API FTC_STATUS SPI_GetClock(uint32_t clockDivisor, uint32_t* clockHz);
// Sends the control bits, then (when writeDataBits) the data bits with the same bit order and
// edge, in one chip-select frame.
FTCSPI_API FTC_STATUS SPI_Write(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                                bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                                uint32_t controlBytes, bool writeDataBits, uint32_t dataBits,
                                const uint8_t* dataBuffer, uint32_t dataBytes, const FtcWriteWait* wait,
                                const FtcHigherPins* pins);
// Sends the control bits, then clocks dataBits in; *bytesReturned is the count of bytes read.
FTCSPI_API FTC_STATUS SPI_Read(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                               bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                               uint32_t controlBytes, bool dataMsbFirst, bool dataOnRisingEdge, uint32_t dataBits,
                               uint8_t* dataBuffer, uint32_t* bytesReturned, const FtcHigherPins* pins);
// language must be "EN"; the text is cut to fit bufferSize (NUL included).
FTCSPI_API FTC_STATUS SPI_GetErrorCodeString(const char* language, FTC_STATUS status, char* buffer,
                                             uint32_t bufferSize);

// Shared by both builds: the English text of a status, or null for an unknown status.
const char* FtcStatusText(FTC_STATUS status);
// The bus clock of a divisor: 12 MHz / ((1 + divisor) * 2).
FTC_STATUS FtcClockHz(uint32_t clockDivisor, uint32_t* clockHz);
// Common argument checks of SPI_Write/SPI_Read; FTC_SUCCESS when they are consistent.
FTC_STATUS FtcCheckTransfer(const FtcStartCondition* start, uint32_t controlBits, const uint8_t* controlBuffer,
                            uint32_t controlBytes, uint32_t dataBits, const void* dataBuffer, const FtcHigherPins* pins);

// Status texts and argument checks shared by the hardware and the simulated builds.
#include "FTCSPI.h"

#include <cstring>

namespace {
struct StatusText {
    FTC_STATUS status;
    const char* text;
};
// Looked up by code, not by position, so the rows may stand in any order. A status without a row
// has no text, and SPI_GetErrorCodeString answers it with FTC_INVALID_STATUS_CODE.
constexpr StatusText kTexts[] = {
    {FTC_SUCCESS, "Success"},
    {FTC_INVALID_HANDLE, "Invalid device handle"},
    {FTC_DEVICE_NOT_FOUND, "Device not found"},
    {FTC_DEVICE_NOT_OPENED, "Device not opened (check that no other program uses it and that you may access USB devices)"},
    {FTC_IO_ERROR, "Input/output error on the USB converter"},
    {FTC_INSUFFICIENT_RESOURCES, "Insufficient resources"},
    {FTC_INVALID_PARAMETER, "Invalid parameter"},
    {FTC_INVALID_DEVICE_INDEX, "Invalid device index"},
    {FTC_BUFFER_TOO_SMALL, "Buffer too small"},
    {FTC_INVALID_CLOCK_DIVISOR, "Invalid clock divisor"},
    {FTC_DEVICE_IN_USE, "Device in use"},
    {FTC_INVALID_CHIP_SELECT_PIN, "Invalid chip select pin"},
    {FTC_INVALID_BIT_COUNT, "Invalid number of bits"},
    {FTC_NULL_POINTER, "Null pointer argument"},
    {FTC_DEVICE_NOT_INITIALISED, "Device not initialised"},
    {FTC_INVALID_LANGUAGE, "Invalid language"},
    {FTC_INVALID_STATUS_CODE, "Invalid status code"},
    {FTC_TIMEOUT, "Timeout on the USB converter"},
    {FTC_SCENARIO_ERROR, "The simulated instrument's scenario file could not be read"},
};
} // namespace

const char* FtcStatusText(FTC_STATUS status) {
    for (const auto& t : kTexts)
        if (t.status == status)
            return t.text;
    return nullptr;
}

FTCSPI_API FTC_STATUS SPI_GetErrorCodeString(const char* language, FTC_STATUS status, char* buffer,
                                             uint32_t bufferSize) {
    if (!language || !buffer)
        return FTC_NULL_POINTER;
    // Must come before the copy: bufferSize - 1 would wrap around for 0.
    if (bufferSize == 0)
        return FTC_BUFFER_TOO_SMALL;
    if (std::strcmp(language, "EN") != 0 && std::strcmp(language, "en") != 0)
        return FTC_INVALID_LANGUAGE;
    const char* text = FtcStatusText(status);
    if (!text)
        return FTC_INVALID_STATUS_CODE;
    // strncpy leaves no NUL when the text fills the space, hence the store after it. With
    // bufferSize 8, "Invalid parameter" comes out as "Invalid".
    std::strncpy(buffer, text, bufferSize - 1);
    buffer[bufferSize - 1] = '\0';
    return FTC_SUCCESS;
}

FTC_STATUS FtcCheckTransfer(const FtcStartCondition* start, uint32_t controlBits, const uint8_t* controlBuffer,
                            uint32_t controlBytes, uint32_t dataBits, const void* dataBuffer,
                            const FtcHigherPins* pins) {
    // A null data buffer is fine as long as dataBits is 0, which is what SPI_Write passes when it
    // has no data part.
    if (!start || !controlBuffer || !pins || (dataBits && !dataBuffer))
        return FTC_NULL_POINTER;
    if (start->chipSelectPin > 4)
        return FTC_INVALID_CHIP_SELECT_PIN;
    if (controlBits < 2 || controlBits > 8 * FTC_MAX_TRANSFER_BYTES || dataBits > 8 * FTC_MAX_TRANSFER_BYTES)
        return FTC_INVALID_BIT_COUNT;
    // Bits are rounded up to whole bytes: 12 control bits need (12 + 7) / 8 = 2. The range check
    // above keeps that sum from overflowing. The size of the data buffer is left to the caller, as
    // this function never receives it.
    if (controlBytes < (controlBits + 7) / 8 || controlBytes > FTC_MAX_TRANSFER_BYTES)
        return FTC_BUFFER_TOO_SMALL;
    return FTC_SUCCESS;
}

FTC_STATUS FtcClockHz(uint32_t clockDivisor, uint32_t* clockHz) {
    if (!clockHz)
        return FTC_NULL_POINTER;
    // This bound also keeps the doubled divisor below from wrapping to zero. Divisor 0 gives
    // 6000000 Hz, 5 gives 1000000, and 65535 gives 91 after integer division.
    if (clockDivisor > FTC_MAX_CLOCK_DIVISOR)
        return FTC_INVALID_CLOCK_DIVISOR;
    *clockHz = 12000000u / ((1 + clockDivisor) * 2);
    return FTC_SUCCESS;
}

// The hardware build of FTCSPI over libftdi1: FT2232 (channels A and B) and FT232H converters in
// MPSSE mode. Each open channel is one handle. Pins of the low byte: ADBUS0 clock, ADBUS1 data
// out, ADBUS2 data in, ADBUS3..7 chip selects 0..4; ACBUS0..3 are the four higher output pins.
#include "FTCSPI.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ftdi.h>
#include <libusb.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kVendor = 0x0403;
struct Product {
    int pid;
    int channels;
};
constexpr Product kProducts[] = {{0x6010, 2}, {0x6014, 1}};

// MPSSE opcodes.
constexpr uint8_t kSetLowByte = 0x80, kSetHighByte = 0x82, kLoopbackOff = 0x85, kSetDivisor = 0x86,
                  kSendImmediate = 0x87, kBadCommandEcho = 0xFA;
// Shift opcode bits: falling-edge out, bit mode, falling-edge in, LSB first, write, read.
constexpr uint8_t kOutFalling = 0x01, kBitMode = 0x02, kInFalling = 0x04, kLsbFirst = 0x08, kDoWrite = 0x10,
                  kDoRead = 0x20;
constexpr uint8_t kLowDirection = 0xFB; // every low pin an output except data in
constexpr int kReadTimeoutMs = 2000;

struct Channel {
    std::string name;
    uint32_t location;
    int interfaceIndex; // 0 = A, 1 = B
    uint8_t bus, address;
};

struct Open {
    ftdi_context* ctx = nullptr;
    uint32_t location = 0;
    bool initialised = false;
};

std::mutex g_lock;
Open g_open[16];

// Every MPSSE channel of the attached converters, in bus order. The enumeration's USB context
// ends with it, so an open channel gets a context of its own (opened by bus and address).
struct Enumeration {
    ftdi_context* ctx = nullptr;
    std::vector<ftdi_device_list*> lists;
    std::vector<Channel> channels;
    ~Enumeration() {
        for (auto* l : lists)
            ftdi_list_free(&l);
        if (ctx)
            ftdi_free(ctx);
    }
};

bool Enumerate(Enumeration& e) {
    e.ctx = ftdi_new();
    if (!e.ctx)
        return false; // no USB subsystem: reads as "no devices"
    for (const Product& p : kProducts) {
        ftdi_device_list* list = nullptr;
        if (ftdi_usb_find_all(e.ctx, &list, kVendor, p.pid) < 0)
            continue;
        e.lists.push_back(list);
        for (ftdi_device_list* d = list; d; d = d->next) {
            char desc[64] = "";
            if (ftdi_usb_get_strings(e.ctx, d->dev, nullptr, 0, desc, sizeof desc, nullptr, 0) < 0 || !*desc)
                std::snprintf(desc, sizeof desc, "USB converter %04X", p.pid);
            const uint8_t bus = libusb_get_bus_number(d->dev), address = libusb_get_device_address(d->dev);
            const uint32_t base = (uint32_t(bus) << 12) | (uint32_t(address) << 4);
            for (int c = 0; c < p.channels; ++c) {
                std::string name = desc;
                if (p.channels > 1)
                    name += c == 0 ? " A" : " B";
                e.channels.push_back({name, base | uint32_t(c + 1), c, bus, address});
            }
        }
    }
    return true;
}

Open* Lookup(FTC_HANDLE h) {
    if (h == 0 || h > sizeof g_open / sizeof g_open[0] || !g_open[h - 1].ctx)
        return nullptr;
    return &g_open[h - 1];
}

FTC_STATUS Send(ftdi_context* ctx, const std::vector<uint8_t>& cmd) {
    size_t done = 0;
    while (done < cmd.size()) {
        const int n = ftdi_write_data(ctx, cmd.data() + done, static_cast<int>(cmd.size() - done));
        if (n <= 0)
            return FTC_IO_ERROR;
        done += static_cast<size_t>(n);
    }
    return FTC_SUCCESS;
}

// Reads exactly n bytes or times out; a read may return fewer bytes than asked.
FTC_STATUS Receive(ftdi_context* ctx, uint8_t* out, size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    size_t done = 0;
    while (done < n) {
        const int got = ftdi_read_data(ctx, out + done, static_cast<int>(n - done));
        if (got < 0)
            return FTC_IO_ERROR;
        done += static_cast<size_t>(got);
        if (got == 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return FTC_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return FTC_SUCCESS;
}

uint8_t LowByte(const FtcStartCondition& s, bool selected) {
    uint8_t v = 0;
    if (s.clockPinHigh)
        v |= 0x01;
    if (s.dataOutPinHigh)
        v |= 0x02;
    // Idle chip selects rest at the start state; the chosen one flips while selected.
    for (uint32_t pin = 0; pin < 5; ++pin) {
        bool high = s.chipSelectPinHigh;
        if (pin == s.chipSelectPin && selected)
            high = !high;
        if (high)
            v |= uint8_t(0x08u << pin);
    }
    return v;
}

void HighPins(std::vector<uint8_t>& cmd, const FtcHigherPins& p) {
    uint8_t value = 0, dir = 0;
    const bool act[4] = {p.pin1Active, p.pin2Active, p.pin3Active, p.pin4Active};
    const bool high[4] = {p.pin1High, p.pin2High, p.pin3High, p.pin4High};
    for (int i = 0; i < 4; ++i) {
        if (act[i])
            dir |= uint8_t(1u << i);
        if (act[i] && high[i])
            value |= uint8_t(1u << i);
    }
    cmd.insert(cmd.end(), {kSetHighByte, value, dir});
}

// Appends a shift of `bits` bits (write and/or read); whole bytes first, then the rest.
void Shift(std::vector<uint8_t>& cmd, uint8_t op, uint32_t bits, const uint8_t* out) {
    const uint32_t bytes = bits / 8, rest = bits % 8;
    if (bytes) {
        cmd.insert(cmd.end(), {op, uint8_t((bytes - 1) & 0xFF), uint8_t((bytes - 1) >> 8)});
        if (out)
            cmd.insert(cmd.end(), out, out + bytes);
    }
    if (rest) {
        cmd.insert(cmd.end(), {uint8_t(op | kBitMode), uint8_t(rest - 1)});
        if (out)
            cmd.push_back(out[bytes]);
    }
}

uint8_t ShiftOp(bool msbFirst, bool risingEdge, bool write, bool read) {
    uint8_t op = 0;
    if (write)
        op |= kDoWrite | (risingEdge ? 0 : kOutFalling);
    if (read)
        op |= kDoRead | (risingEdge ? 0 : kInFalling);
    if (!msbFirst)
        op |= kLsbFirst;
    return op;
}

// An open, initialised channel for a transfer, or the status that says why not.
FTC_STATUS Ready(FTC_HANDLE handle, Open** out) {
    Open* o = Lookup(handle);
    if (!o)
        return FTC_INVALID_HANDLE;
    if (!o->initialised)
        return FTC_DEVICE_NOT_INITIALISED;
    *out = o;
    return FTC_SUCCESS;
}

// Pins to their start state, chip select flipped, then the control bits.
std::vector<uint8_t> BeginTransfer(const FtcStartCondition& s, bool msbFirst, bool risingEdge, uint32_t bits,
                                   const uint8_t* control) {
    std::vector<uint8_t> cmd = {kSetLowByte, LowByte(s, false), kLowDirection, kSetLowByte, LowByte(s, true),
                                kLowDirection};
    Shift(cmd, ShiftOp(msbFirst, risingEdge, true, false), bits, control);
    return cmd;
}

// Chip select back to its start state and the higher pins set.
void EndTransfer(std::vector<uint8_t>& cmd, const FtcStartCondition& s, const FtcHigherPins& pins) {
    cmd.insert(cmd.end(), {kSetLowByte, LowByte(s, false), kLowDirection});
    HighPins(cmd, pins);
}

} // namespace

FTCSPI_API FTC_STATUS SPI_GetNumDevices(uint32_t* numDevices) {
    if (!numDevices)
        return FTC_NULL_POINTER;
    Enumeration e;
    Enumerate(e);
    *numDevices = static_cast<uint32_t>(e.channels.size());
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_GetDeviceNameLocID(uint32_t index, char* nameBuffer, uint32_t bufferSize,
                                             uint32_t* locationId) {
    if (!nameBuffer || !locationId)
        return FTC_NULL_POINTER;
    Enumeration e;
    Enumerate(e);
    if (index >= e.channels.size())
        return FTC_INVALID_DEVICE_INDEX;
    const Channel& c = e.channels[index];
    if (bufferSize <= c.name.size())
        return FTC_BUFFER_TOO_SMALL;
    std::memcpy(nameBuffer, c.name.c_str(), c.name.size() + 1);
    *locationId = c.location;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_OpenEx(const char* name, uint32_t locationId, FTC_HANDLE* handle) {
    if (!name || !handle)
        return FTC_NULL_POINTER;
    std::lock_guard<std::mutex> lock(g_lock);
    for (const Open& o : g_open)
        if (o.ctx && o.location == locationId)
            return FTC_DEVICE_IN_USE;
    Open* slot = nullptr;
    for (Open& o : g_open)
        if (!o.ctx) {
            slot = &o;
            break;
        }
    if (!slot)
        return FTC_INSUFFICIENT_RESOURCES;
    Enumeration e;
    Enumerate(e);
    for (const Channel& c : e.channels) {
        // The location identifies the channel; the name is only informative, since a busy
        // device may not give its product text every time.
        if (c.location != locationId)
            continue;
        ftdi_context* ctx = ftdi_new();
        if (!ctx)
            return FTC_INSUFFICIENT_RESOURCES;
        if (ftdi_set_interface(ctx, c.interfaceIndex == 0 ? INTERFACE_A : INTERFACE_B) < 0 ||
            ftdi_usb_open_bus_addr(ctx, c.bus, c.address) < 0) {
            ftdi_free(ctx);
            return FTC_DEVICE_NOT_OPENED;
        }
        slot->ctx = ctx;
        slot->location = locationId;
        slot->initialised = false;
        *handle = static_cast<FTC_HANDLE>(slot - g_open) + 1;
        return FTC_SUCCESS;
    }
    return FTC_DEVICE_NOT_FOUND;
}

FTCSPI_API FTC_STATUS SPI_Close(FTC_HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_lock);
    Open* o = Lookup(handle);
    if (!o)
        return FTC_INVALID_HANDLE;
    ftdi_set_bitmode(o->ctx, 0, BITMODE_RESET);
    ftdi_usb_close(o->ctx);
    ftdi_free(o->ctx);
    *o = Open{};
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_GetClock(uint32_t clockDivisor, uint32_t* clockHz) {
    return FtcClockHz(clockDivisor, clockHz);
}

FTCSPI_API FTC_STATUS SPI_InitDevice(FTC_HANDLE handle, uint32_t clockDivisor) {
    if (clockDivisor > FTC_MAX_CLOCK_DIVISOR)
        return FTC_INVALID_CLOCK_DIVISOR;
    std::lock_guard<std::mutex> lock(g_lock);
    Open* o = Lookup(handle);
    if (!o)
        return FTC_INVALID_HANDLE;
    ftdi_context* ctx = o->ctx;
    if (ftdi_usb_reset(ctx) < 0 || ftdi_tcioflush(ctx) < 0 || ftdi_set_latency_timer(ctx, 2) < 0 ||
        ftdi_set_bitmode(ctx, 0, BITMODE_RESET) < 0 || ftdi_set_bitmode(ctx, 0, BITMODE_MPSSE) < 0)
        return FTC_IO_ERROR;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ftdi_tcioflush(ctx);
    // Synchronise with the command processor: an unknown opcode is echoed after 0xFA.
    uint8_t echo[2] = {};
    if (Send(ctx, {0xAA}) != FTC_SUCCESS || Receive(ctx, echo, 2) != FTC_SUCCESS || echo[0] != kBadCommandEcho ||
        echo[1] != 0xAA)
        return FTC_IO_ERROR;
    // The 12 MHz base clock is the reset default of every supported chip, so no divide-by-5 command
    // is sent (older chips would reject it).
    std::vector<uint8_t> cmd = {kLoopbackOff,
                                kSetDivisor,
                                uint8_t(clockDivisor & 0xFF),
                                uint8_t(clockDivisor >> 8),
                                kSetLowByte,
                                0x00,
                                kLowDirection,
                                kSetHighByte,
                                0x00,
                                0x00};
    if (Send(ctx, cmd) != FTC_SUCCESS)
        return FTC_IO_ERROR;
    o->initialised = true;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_Write(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                                bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                                uint32_t controlBytes, bool writeDataBits, uint32_t dataBits,
                                const uint8_t* dataBuffer, uint32_t dataBytes, const FtcWriteWait* wait,
                                const FtcHigherPins* pins) {
    if (!wait)
        return FTC_NULL_POINTER;
    if (FTC_STATUS s = FtcCheckTransfer(start, controlBits, controlBuffer, controlBytes,
                                        writeDataBits ? dataBits : 0, dataBuffer, pins))
        return s;
    if (writeDataBits && dataBytes < (dataBits + 7) / 8)
        return FTC_BUFFER_TOO_SMALL;
    if (wait->waitForCompletion)
        return FTC_INVALID_PARAMETER; // no completion pin is wired on the supported boards
    std::lock_guard<std::mutex> lock(g_lock);
    Open* o = nullptr;
    if (FTC_STATUS s = Ready(handle, &o))
        return s;
    std::vector<uint8_t> cmd = BeginTransfer(*start, controlMsbFirst, controlOnRisingEdge, controlBits, controlBuffer);
    if (writeDataBits && dataBits)
        Shift(cmd, ShiftOp(controlMsbFirst, controlOnRisingEdge, true, false), dataBits, dataBuffer);
    EndTransfer(cmd, *start, *pins);
    return Send(o->ctx, cmd);
}

FTCSPI_API FTC_STATUS SPI_Read(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                               bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                               uint32_t controlBytes, bool dataMsbFirst, bool dataOnRisingEdge, uint32_t dataBits,
                               uint8_t* dataBuffer, uint32_t* bytesReturned, const FtcHigherPins* pins) {
    if (!bytesReturned)
        return FTC_NULL_POINTER;
    *bytesReturned = 0;
    if (FTC_STATUS s = FtcCheckTransfer(start, controlBits, controlBuffer, controlBytes, dataBits, dataBuffer, pins))
        return s;
    if (dataBits == 0)
        return FTC_INVALID_BIT_COUNT;
    std::lock_guard<std::mutex> lock(g_lock);
    Open* o = nullptr;
    if (FTC_STATUS s = Ready(handle, &o))
        return s;
    std::vector<uint8_t> cmd = BeginTransfer(*start, controlMsbFirst, controlOnRisingEdge, controlBits, controlBuffer);
    Shift(cmd, ShiftOp(dataMsbFirst, dataOnRisingEdge, false, true), dataBits, nullptr);
    EndTransfer(cmd, *start, *pins);
    cmd.push_back(kSendImmediate);
    if (FTC_STATUS s = Send(o->ctx, cmd))
        return s;
    const uint32_t bytes = (dataBits + 7) / 8;
    if (FTC_STATUS s = Receive(o->ctx, dataBuffer, bytes))
        return s;
    // A partial byte arrives in the end of the byte it was shifted into.
    if (const uint32_t rest = dataBits % 8; rest && !dataMsbFirst)
        dataBuffer[bytes - 1] = uint8_t(dataBuffer[bytes - 1] >> (8 - rest));
    *bytesReturned = bytes;
    return FTC_SUCCESS;
}

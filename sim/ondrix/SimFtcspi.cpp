// The simulated build of FTCSPI: converters on a pretend USB bus, one of them with the
// instrument on chip select 0. The instrument only understands transfers with the bus settings
// it was built for (clock and data idle low, chip select 0 idle low, least significant bit first,
// falling edges); anything else reaches it garbled, as on real wires.
#include "FTCSPI.h"
#include "Instrument.h"
#include "OndrixSimControl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace {

// Answers the converter library's calls from one shared g_state, guarded by g_lock. An SPI call
// first makes sure a scenario is loaded, then records an event, checks its arguments, takes any
// scripted failure and only then acts. A client opens a converter for a handle, initialises it and
// transfers; bytes reach the instrument only if the settings suit it. The OndrixSim functions let
// a test swap the scenario and read back what was recorded.
constexpr uint8_t kWriteCommand = 0xCC, kReadCommand = 0xCD;
// A handle is this base plus the converter's index, so the third converter gets 0x102.
constexpr FTC_HANDLE kHandleBase = 0x100;
// Recorded as the device of an event that can't be tied to a converter, such as a call with a
// closed handle.
constexpr uint32_t kNoDevice = 0xFFFFFFFF;

// Opening sets open and leaves initialised false; closing clears both, so a reopened converter
// needs SPI_InitDevice again before it transfers.
struct Converter {
    bool open = false;
    bool initialised = false;
};

struct State {
    bool loaded = false;
    OndrixScenario scenario;
    std::unique_ptr<OndrixInstrument> instrument;
    // Indexes are checked against scenario.devices, not against this array's size, so a scenario
    // must not have more than 16 devices.
    Converter converters[16];
    // Counts by call name, raised in Injected alone: a call turned away before that point doesn't
    // bring a scripted failure nearer.
    std::map<std::string, uint32_t> calls;
    std::vector<OndrixSimEvent> events;
    // Adding to the end of a deque doesn't move its elements, so the data pointers in events, and
    // in copies given out by OndrixSimGetEvent, hold until the events are cleared or another
    // scenario is installed.
    std::deque<std::vector<uint8_t>> eventData; // stable storage for event byte copies
    std::string error;
};

// The helpers below take no lock themselves and count on the calling entry point to hold this one.
std::recursive_mutex g_lock;
State g_state;

void Install(OndrixScenario sc) {
    g_state.scenario = std::move(sc);
    // Built from the stored scenario, because sc has been moved from by now.
    g_state.instrument = std::make_unique<OndrixInstrument>(g_state.scenario);
    // Closes every converter, so handles from before the change are refused until they are opened
    // again.
    for (Converter& c : g_state.converters)
        c = Converter{};
    g_state.calls.clear();
    g_state.events.clear();
    g_state.eventData.clear();
    g_state.loaded = true;
}

// The scenario comes from TREMORA_ONDRIX_SCENARIO, or is the built-in demonstration.
FTC_STATUS EnsureLoaded() {
    // A scenario installed through OndrixSimLoadScenario or its text form before the first SPI
    // call wins: the environment variable is then never looked at.
    if (g_state.loaded)
        return FTC_SUCCESS;
    OndrixScenario sc = DefaultOndrixScenario();
    // A variable set to an empty string counts as not set.
    if (const char* path = std::getenv("TREMORA_ONDRIX_SCENARIO"); path && *path) {
        // On failure loaded stays false, so the next SPI call tries the file again and no call
        // gets past this point until a scenario loads.
        if (!LoadOndrixScenario(path, &sc, &g_state.error)) {
            std::fprintf(stderr, "simulated FTCSPI: %s\n", g_state.error.c_str());
            return FTC_SCENARIO_ERROR;
        }
    }
    Install(std::move(sc));
    return FTC_SUCCESS;
}

uint32_t InstrumentDevice() {
    const OndrixScenario& sc = g_state.scenario;
    // A negative instrumentDevice means the last converter: with 3 devices the instrument sits
    // behind index 2.
    return sc.instrumentDevice >= 0 ? uint32_t(sc.instrumentDevice) : sc.devices - 1;
}

// A scripted failure for this call, if the scenario has one due.
FTC_STATUS Injected(const char* call) {
    // n is the number of earlier calls. With a threshold of 2, the calls that see 0 and 1 pass,
    // and the third and all later ones fail.
    const uint32_t n = g_state.calls[call]++;
    auto it = g_state.scenario.fails.find(call);
    if (it != g_state.scenario.fails.end() && n >= it->second.second)
        return it->second.first;
    return FTC_SUCCESS;
}

// The event is stored before the arguments are checked, so refused calls show up too. The
// reference is good only until the next Record, which may move the vector's contents; an entry
// point therefore records once.
OndrixSimEvent& Record(const char* call, uint32_t device) {
    OndrixSimEvent e{};
    std::snprintf(e.call, sizeof e.call, "%s", call);
    e.device = device;
    g_state.events.push_back(e);
    return g_state.events.back();
}

void RecordBytes(OndrixSimEvent& e, const uint8_t* p, uint32_t n) {
    g_state.eventData.emplace_back(p, p + n);
    // Must point into the stored copy, not at p, since the caller's buffer may be gone when the
    // event is read.
    e.data = g_state.eventData.back().data();
    e.dataBytes = n;
}

void RecordTransfer(OndrixSimEvent& e, const FtcStartCondition* s, bool msb, bool rising, uint32_t controlBits,
                    const uint8_t* control, uint32_t controlBytes, const FtcHigherPins* p) {
    // Runs ahead of the argument checks, so null pointers have to be tolerated here.
    if (s) {
        e.clockHigh = s->clockPinHigh;
        e.dataOutHigh = s->dataOutPinHigh;
        e.chipSelectHigh = s->chipSelectPinHigh;
        e.chipSelectPin = s->chipSelectPin;
    }
    e.controlMsbFirst = msb;
    e.controlRisingEdge = rising;
    e.controlBits = controlBits;
    // Keeps at most the first four control bytes, however many the caller passes.
    if (control)
        std::memcpy(e.control, control, std::min<uint32_t>(controlBytes, 4));
    // One pin that is active or high is enough to make this false.
    if (p)
        e.higherPinsAllInactiveLow = !(p->pin1Active || p->pin1High || p->pin2Active || p->pin2High ||
                                       p->pin3Active || p->pin3High || p->pin4Active || p->pin4High);
}

// Which converter a handle addresses, or -1.
int DeviceOf(FTC_HANDLE h) {
    // The range is tested before the array is indexed. With 3 devices, 0x100 to 0x102 go on to the
    // open check and 0x103 gives -1, as does a handle whose converter is closed.
    if (h < kHandleBase || h >= kHandleBase + g_state.scenario.devices)
        return -1;
    const int d = int(h - kHandleBase);
    return g_state.converters[d].open ? d : -1;
}

// Mirrors the byte, bit i going to bit 7 - i: 0xCC becomes 0x33, and reversing again restores it.
uint8_t Reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = uint8_t(r | (0x80u >> i));
    return r;
}

// Whether the instrument hears this transfer at all.
bool Selected(int device, const FtcStartCondition* s, bool rising) {
    // Reads s without a null check, so callers come here only after FtcCheckTransfer has passed.
    return uint32_t(device) == InstrumentDevice() && !s->clockPinHigh && !s->dataOutPinHigh &&
           !s->chipSelectPinHigh && s->chipSelectPin == 0 && !rising;
}

} // namespace

FTCSPI_API FTC_STATUS SPI_GetNumDevices(uint32_t* numDevices) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    OndrixSimEvent& e = Record("SPI_GetNumDevices", kNoDevice);
    if (!numDevices)
        return e.status = FTC_NULL_POINTER;
    // Stores the scripted status in the event and tests it in one step; the outputs are left
    // untouched when it fails.
    if ((e.status = Injected("SPI_GetNumDevices")))
        return e.status;
    *numDevices = g_state.scenario.devices;
    e.arg = g_state.scenario.devices;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_GetDeviceNameLocID(uint32_t index, char* nameBuffer, uint32_t bufferSize,
                                             uint32_t* locationId) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    OndrixSimEvent& e = Record("SPI_GetDeviceNameLocID", index);
    e.arg = index;
    e.arg2 = bufferSize;
    if (!nameBuffer || !locationId)
        return e.status = FTC_NULL_POINTER;
    if ((e.status = Injected("SPI_GetDeviceNameLocID")))
        return e.status;
    if (index >= g_state.scenario.devices)
        return e.status = FTC_INVALID_DEVICE_INDEX;
    char name[64];
    std::snprintf(name, sizeof name, "Ondrix SPI Converter %c", char('A' + index));
    // The terminator needs room too: the name has 22 characters, so a buffer of 22 is refused and
    // 23 is enough.
    if (std::strlen(name) >= bufferSize)
        return e.status = FTC_BUFFER_TOO_SMALL;
    std::memcpy(nameBuffer, name, std::strlen(name) + 1);
    *locationId = 0x2110 + index + 1;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_OpenEx(const char* name, uint32_t locationId, FTC_HANDLE* handle) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    // Undoes the location given by SPI_GetDeviceNameLocID, where index 0 is 0x2111. A smaller
    // location wraps to a huge unsigned index, so the single upper bound below rejects it as well.
    const uint32_t index = locationId - 0x2111;
    OndrixSimEvent& e = Record("SPI_OpenEx", index < g_state.scenario.devices ? index : kNoDevice);
    e.arg2 = locationId;
    if (!name || !handle)
        return e.status = FTC_NULL_POINTER;
    if ((e.status = Injected("SPI_OpenEx")))
        return e.status;
    char expected[64];
    std::snprintf(expected, sizeof expected, "Ondrix SPI Converter %c", char('A' + index));
    // Name and location must belong to the same converter; a right name with another converter's
    // location isn't found.
    if (index >= g_state.scenario.devices || std::strcmp(name, expected) != 0)
        return e.status = FTC_DEVICE_NOT_FOUND;
    if (g_state.converters[index].open)
        return e.status = FTC_DEVICE_IN_USE;
    g_state.converters[index] = Converter{true, false};
    *handle = kHandleBase + index;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_Close(FTC_HANDLE handle) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    const int d = DeviceOf(handle);
    OndrixSimEvent& e = Record("SPI_Close", d < 0 ? kNoDevice : uint32_t(d));
    e.arg = handle;
    // A scripted failure leaves the converter open, and OndrixSimOpenHandles goes on counting it.
    if ((e.status = Injected("SPI_Close")))
        return e.status;
    if (d < 0)
        return e.status = FTC_INVALID_HANDLE;
    g_state.converters[d] = Converter{};
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_GetClock(uint32_t clockDivisor, uint32_t* clockHz) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    OndrixSimEvent& e = Record("SPI_GetClock", kNoDevice);
    e.arg = clockDivisor;
    if (!clockHz)
        return e.status = FTC_NULL_POINTER;
    if ((e.status = Injected("SPI_GetClock")))
        return e.status;
    return e.status = FtcClockHz(clockDivisor, clockHz);
}

FTCSPI_API FTC_STATUS SPI_InitDevice(FTC_HANDLE handle, uint32_t clockDivisor) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    const int d = DeviceOf(handle);
    OndrixSimEvent& e = Record("SPI_InitDevice", d < 0 ? kNoDevice : uint32_t(d));
    e.arg = clockDivisor;
    if ((e.status = Injected("SPI_InitDevice")))
        return e.status;
    if (d < 0)
        return e.status = FTC_INVALID_HANDLE;
    if (clockDivisor > FTC_MAX_CLOCK_DIVISOR)
        return e.status = FTC_INVALID_CLOCK_DIVISOR;
    // The divisor is kept only in the event; transfers look at this flag alone.
    g_state.converters[d].initialised = true;
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_Write(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                                bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                                uint32_t controlBytes, bool writeDataBits, uint32_t dataBits,
                                const uint8_t* dataBuffer, uint32_t dataBytes, const FtcWriteWait* wait,
                                const FtcHigherPins* pins) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    const int d = DeviceOf(handle);
    OndrixSimEvent& e = Record("SPI_Write", d < 0 ? kNoDevice : uint32_t(d));
    RecordTransfer(e, start, controlMsbFirst, controlOnRisingEdge, controlBits, controlBuffer, controlBytes, pins);
    e.writeData = writeDataBits;
    e.dataBits = dataBits;
    e.waitForCompletion = wait && wait->waitForCompletion;
    if (!wait)
        return e.status = FTC_NULL_POINTER;
    // The bit count is passed as 0 when no data is to be written, so a leftover dataBits isn't
    // judged.
    if ((e.status = FtcCheckTransfer(start, controlBits, controlBuffer, controlBytes, writeDataBits ? dataBits : 0,
                                     dataBuffer, pins)))
        return e.status;
    // Data goes in whole bytes: 12 bits is an invalid count, and 16 bits with dataBytes 1 is too
    // small a buffer.
    if (writeDataBits && (dataBits % 8 || dataBytes < dataBits / 8))
        return e.status = dataBits % 8 ? FTC_INVALID_BIT_COUNT : FTC_BUFFER_TOO_SMALL;
    if ((e.status = Injected("SPI_Write")))
        return e.status;
    if (d < 0)
        return e.status = FTC_INVALID_HANDLE;
    if (!g_state.converters[d].initialised)
        return e.status = FTC_DEVICE_NOT_INITIALISED;
    const uint32_t n = writeDataBits ? dataBits / 8 : 0;
    // Recorded as the caller passed them, before any bit reversal, and even when nobody hears the
    // transfer.
    RecordBytes(e, dataBuffer, n);
    if (!Selected(d, start, controlOnRisingEdge) || controlBits != 8)
        return FTC_SUCCESS; // nobody listening, or a command the instrument cannot read
    uint8_t command = controlBuffer[0];
    std::vector<uint8_t> bytes(dataBuffer, dataBuffer + n);
    // One flag sets the bit order of command and data alike. The instrument takes the least
    // significant bit first, so 0x33 sent the other way round arrives as the write command 0xCC.
    if (controlMsbFirst) {
        command = Reverse(command);
        for (uint8_t& b : bytes)
            b = Reverse(b);
    }
    if (command == kWriteCommand)
        g_state.instrument->Write(bytes.data(), bytes.size());
    return FTC_SUCCESS;
}

FTCSPI_API FTC_STATUS SPI_Read(FTC_HANDLE handle, const FtcStartCondition* start, bool controlMsbFirst,
                               bool controlOnRisingEdge, uint32_t controlBits, const uint8_t* controlBuffer,
                               uint32_t controlBytes, bool dataMsbFirst, bool dataOnRisingEdge, uint32_t dataBits,
                               uint8_t* dataBuffer, uint32_t* bytesReturned, const FtcHigherPins* pins) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (FTC_STATUS s = EnsureLoaded())
        return s;
    const int d = DeviceOf(handle);
    OndrixSimEvent& e = Record("SPI_Read", d < 0 ? kNoDevice : uint32_t(d));
    RecordTransfer(e, start, controlMsbFirst, controlOnRisingEdge, controlBits, controlBuffer, controlBytes, pins);
    e.dataMsbFirst = dataMsbFirst;
    e.dataRisingEdge = dataOnRisingEdge;
    e.dataBits = dataBits;
    if (!bytesReturned)
        return e.status = FTC_NULL_POINTER;
    *bytesReturned = 0;
    if ((e.status = FtcCheckTransfer(start, controlBits, controlBuffer, controlBytes, dataBits, dataBuffer, pins)))
        return e.status;
    // Unlike a write, which may be a command alone, a read must ask for at least one byte.
    if (dataBits == 0 || dataBits % 8)
        return e.status = FTC_INVALID_BIT_COUNT;
    if ((e.status = Injected("SPI_Read")))
        return e.status;
    if (d < 0)
        return e.status = FTC_INVALID_HANDLE;
    if (!g_state.converters[d].initialised)
        return e.status = FTC_DEVICE_NOT_INITIALISED;
    uint32_t n = dataBits / 8;
    uint8_t command = controlMsbFirst ? Reverse(controlBuffer[0]) : controlBuffer[0];
    // A rising edge on either the control or the data phase is enough to lose the instrument.
    if (Selected(d, start, controlOnRisingEdge || dataOnRisingEdge) && controlBits == 8 && command == kReadCommand) {
        g_state.instrument->Read(dataBuffer, n);
        // The data has its own bit order, separate from the command's: 0x01 from the instrument is
        // seen as 0x80 when read most significant bit first.
        if (dataMsbFirst)
            for (uint32_t i = 0; i < n; ++i)
                dataBuffer[i] = Reverse(dataBuffer[i]);
    } else {
        std::memset(dataBuffer, 0xFF, n); // a bus with nobody driving it reads high
    }
    // Drops the last byte from the count only: a 16-byte read still takes 16 bytes from the
    // instrument and fills the buffer, but reports 15. A one-byte read is left whole.
    if (g_state.scenario.shortRead && n > 1)
        --n;
    *bytesReturned = n;
    RecordBytes(e, dataBuffer, n);
    return FTC_SUCCESS;
}

ONDRIX_SIM_API int OndrixSimLoadScenario(const char* path) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    OndrixScenario sc;
    // Loads into a local first, so a bad file leaves the current scenario, open converters and
    // events as they were.
    if (!path || !LoadOndrixScenario(path, &sc, &g_state.error))
        return 1;
    Install(std::move(sc));
    return 0;
}

ONDRIX_SIM_API int OndrixSimLoadScenarioText(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    OndrixScenario sc;
    if (!text || !ParseOndrixScenario(text, &sc, &g_state.error))
        return 1;
    Install(std::move(sc));
    return 0;
}

// The pointer is into the stored string, so copy the text before another load can change it.
ONDRIX_SIM_API const char* OndrixSimLastError() { return g_state.error.c_str(); }

ONDRIX_SIM_API uint32_t OndrixSimEventCount() {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    return uint32_t(g_state.events.size());
}

ONDRIX_SIM_API int OndrixSimGetEvent(uint32_t index, OndrixSimEvent* out) {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    if (!out || index >= g_state.events.size())
        return 1;
    *out = g_state.events[index];
    return 0;
}

// Leaves the call counts alone, so scripted failures keep their place across a clear.
ONDRIX_SIM_API void OndrixSimClearEvents() {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    g_state.events.clear();
    g_state.eventData.clear();
}

ONDRIX_SIM_API uint32_t OndrixSimOpenHandles() {
    std::lock_guard<std::recursive_mutex> lock(g_lock);
    uint32_t n = 0;
    for (const Converter& c : g_state.converters)
        n += c.open ? 1 : 0;
    return n;
}

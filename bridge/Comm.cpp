/*
 * Implements a COM object that exchanges requests and replies with an instrument through an SPI
 * converter library, for early-bound and late-bound callers alike. Initialise loads the library
 * and opens the converter, WriteBuffer sends one request frame, ReadBuffer collects the reply in
 * chunks, and Uninitialise closes the device. The simulation mode chosen in Initialise can copy
 * replies to a file or take them from one in place of the device. Failures with a description go
 * through Fail, which leaves a COM error record that Invoke turns into exception details.
 */
#include "Comm.h"

#include "ComTypeLib.h"
#include "RegularFile.h"
#include "RequestFrame.h"

#include <algorithm>
#include <cstring>
#include <new>

std::atomic<long> g_linkbridgeObjects{0};
std::atomic<long> g_linkbridgeLocks{0};

namespace {

constexpr uint32_t kClockDivisor = 29;
// One of these goes out as the 8 control bits ahead of each transfer and tells a write from a
// read.
constexpr uint8_t kWriteCommand = 0xCC, kReadCommand = 0xCD;
// Either status ends the polling. After kReadyDrop the reply starts with one extra byte that must
// be thrown away.
constexpr uint8_t kReadyDrop = 0xAB, kReady = 0xAC;
// A ready status counts on polls 1 to 499 only.
constexpr int kMaxPolls = 500;
// Largest payload of one read, and also the record size in a simulation file, so changing it makes
// existing recordings unreadable for longer replies.
constexpr size_t kChunk = 64;
constexpr const char* kTimeout = "Timeout waiting for meter response";

// Bus settings of every transfer: clock, data out and chip select 0 idle low; bits least
// significant first on the falling edge; the higher pins unused.
constexpr FtcStartCondition kStart{false, false, false, 0};
constexpr FtcWriteWait kNoWait{false, 0, false, 0};
constexpr FtcHigherPins kPinsLow{false, false, false, false, false, false, false, false};

std::string Text(BSTR s) { return BstrToUtf8(s); }

} // namespace

// The creating thread is remembered because the methods that use the device turn away calls from
// another one with RPC_E_WRONG_THREAD.
Comm::Comm() : m_thread(std::this_thread::get_id()) { ++g_linkbridgeObjects; }

Comm::~Comm() {
    // A caller that skips Uninitialise must not leave the converter open for the next run.
    if (m_opened && m_spi.IsLoaded())
        m_spi.Close(m_handle);
    if (m_sim)
        std::fclose(m_sim);
    --g_linkbridgeObjects;
}

HRESULT Comm::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // COM compares IUnknown pointers to tell objects apart, so that query must give the same
    // address each time. The error interface is a separate base and needs its own cast.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IComm)
        *ppv = static_cast<IComm*>(this);
    else if (riid == IID_ISupportErrorInfo)
        *ppv = static_cast<ISupportErrorInfo*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG Comm::AddRef() { return ++m_refs; }

ULONG Comm::Release() {
    // The count is copied first because m_refs no longer exists after the delete.
    const ULONG n = --m_refs;
    if (n == 0)
        delete this;
    return n;
}

HRESULT Comm::InterfaceSupportsErrorInfo(REFIID riid) { return riid == IID_IComm ? S_OK : S_FALSE; }

HRESULT Comm::GetTypeInfoCount(UINT* count) {
    if (!count)
        return E_INVALIDARG;
    *count = 1;
    return S_OK;
}

HRESULT Comm::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    return CreateTypeInfo(kICommDesc, info);
}

HRESULT Comm::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    // The type information is built for this one lookup and released again; names and ids come
    // from the same table that Invoke searches.
    ITypeInfo* info = nullptr;
    HRESULT hr = CreateTypeInfo(kICommDesc, &info);
    if (FAILED(hr))
        return hr;
    hr = info->GetIDsOfNames(names, count, ids);
    info->Release();
    return hr;
}

// Late-bound entry: checks the call against the method table, converts the arguments to the
// declared types, calls the matching method and reports its failure as an exception.
HRESULT Comm::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                     EXCEPINFO* excep, UINT* argErr) {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    const MethodDesc* m = FindMethod(kICommDesc, id);
    // Either flag is enough, since late-bound callers may send both when they use the result of a
    // call.
    if (!m || !(flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
        return DISP_E_MEMBERNOTFOUND;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    if (!params)
        params = &none;
    // The arguments are matched by position alone, so named ones are refused.
    if (params->cNamedArgs)
        return DISP_E_NONAMEDARGS;
    // A return value comes back through result and is not counted, so WriteAndRead, with one text
    // in and one out, expects 1 argument.
    UINT inputs = 0;
    for (UINT i = 0; i < m->paramCount; ++i)
        inputs += (m->params[i].flags & PARAMFLAG_FRETVAL) ? 0 : 1;
    if (params->cArgs != inputs)
        return DISP_E_BADPARAMCOUNT;

    VARIANT a[4];
    for (UINT i = 0; i < inputs; ++i) {
        const VARTYPE want = m->params[i].vt & ~VT_BYREF;
        // Positions count from the left here although DISPPARAMS stores arguments in reverse, so
        // a[0] is the first parameter. On a mismatch argErr tells the caller which one was wrong.
        if (HRESULT hr = DispGetParam(params, i, want, &a[i], argErr); FAILED(hr))
            return hr;
    }
    SetErrorInfo(0, nullptr); // an older record must not be taken for this call's
    HRESULT hr = S_OK;
    switch (id) {
    case DISPID_Initialise: hr = Initialise(a[0].bstrVal, a[1].bstrVal, a[2].lVal, a[3].lVal); break;
    case DISPID_Uninitialise: hr = Uninitialise(); break;
    case DISPID_WriteAndRead: {
        BSTR out = nullptr;
        hr = WriteAndRead(a[0].bstrVal, &out);
        // On success the string passes to result, whose old content is cleared first. In the other
        // cases nobody takes it and it is freed here.
        if (SUCCEEDED(hr) && result) {
            VariantClear(result);
            result->vt = VT_BSTR;
            result->bstrVal = out;
        } else {
            SysFreeString(out);
        }
        break;
    }
    case DISPID_WriteBuffer: hr = WriteBuffer(a[0].lVal, a[1].bstrVal, a[2].lVal); break;
    case DISPID_ReadBuffer: hr = ReadBuffer(a[0].pparray, a[1].lVal); break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    // Without an EXCEPINFO to fill, the caller gets the method's own code.
    if (SUCCEEDED(hr) || !excep)
        return hr;
    // A failed method reaches a late-bound caller as an exception with its error record.
    *excep = EXCEPINFO{};
    excep->scode = hr;
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the record off the thread as it returns it, which is why it is set again
    // below. With no record, only scode is filled in.
    if (GetErrorInfo(0, &info) == S_OK) {
        info->GetSource(&excep->bstrSource);
        info->GetDescription(&excep->bstrDescription);
        SetErrorInfo(0, info); // early-style readers of the record still find it
        info->Release();
    }
    return DISP_E_EXCEPTION;
}

// Described failures share one result code, so a caller can tell them apart only by the text.
HRESULT Comm::Fail(const std::string& description) {
    return SetComError(DISP_E_EXCEPTION, IID_IComm, kLinkbridgeProgId, description);
}

// Puts the library's own wording for the status in both the log and the error record.
HRESULT Comm::LibraryFail(FTC_STATUS status, const char* logPrefix) {
    const std::string text = m_spi.ErrorText(status);
    m_log.Write(logPrefix);
    m_log.Write(text);
    return Fail(text);
}

// The steps depend on each other: log first so that later failures are written down, then the
// simulation file, then library, device and clock. A null logFile or simFile skips its step and
// leaves that setting as it was.
HRESULT Comm::Initialise(BSTR logFile, BSTR simFile, LONG simMode, LONG /*driverSleep: not used*/) {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    if (logFile) {
        m_log.Open(Text(logFile));
        m_log.Write("\nREVISED DRIVER PROTOCOL\n\n");
        m_log.Stamp("CComm::Initialise()");
    }
    if (simFile) {
        m_simMode = simMode;
        if (m_sim)
            std::fclose(m_sim);
        m_sim = nullptr;
        const std::string path = Text(simFile);
        // Any other mode opens no file and carries on with the real device. Recording appends, so
        // earlier sessions in the same file are kept.
        if (simMode == kRecord || simMode == kPlayback) {
            // Without its file, recording would be lost and playback would invent bytes.
            m_sim = path.empty() ? nullptr : OpenRegularFile(path, simMode == kRecord ? "ab" : "rb");
            if (!m_sim) {
                m_simMode = kLive; // no playback from a file that is not there
                const std::string why = "Cannot open the simulation file \"" + path + "\" for " +
                                        (simMode == kRecord ? "recording" : "playback");
                m_log.Write(" Thrown Error " + why);
                return Fail(why);
            }
            // Playback ends here, before the library is loaded, and so works with no converter
            // attached. Recording goes on, as it needs live replies.
            if (simMode == kPlayback)
                return S_OK;
        }
    }

    std::string why;
    if (!m_spi.Load(&why)) {
        m_log.Write(" Thrown Error " + why);
        return Fail(why);
    }
    if (m_opened) {
        // A second Initialise reopens the device rather than leaking the first handle.
        m_spi.Close(m_handle);
        m_opened = false;
        m_handle = 0;
    }
    m_log.Write("SPI_GetNumDevices\n");
    uint32_t count = 0;
    // A status of zero means success, so the condition is true only on failure.
    if (FTC_STATUS s = m_spi.GetNumDevices(&count))
        return LibraryFail(s, " Thrown Error ");
    if (count == 0) {
        m_log.Write(" No Devices found\n");
        return Fail(" No Devices found\n");
    }
    if (count > 2) {
        // Which converter carries the instrument is unknown; opening none is the safe answer.
        const std::string text = " " + std::to_string(count) + " converter devices found; attach no more than two\n";
        m_log.Write(text);
        return Fail(text);
    }
    uint32_t location = 0;
    FTC_HANDLE handle = 0;
    if (count == 1) {
        char name[100] = "";
        m_log.Write("SPI_GetDeviceNameLocID\n");
        if (FTC_STATUS s = m_spi.GetDeviceNameLocID(0, name, sizeof name, &location))
            return LibraryFail(s, " Thrown Error ");
        // OpenEx reads the name as a C string, so it is terminated here in case the library filled
        // the whole buffer.
        name[sizeof name - 1] = '\0';
        m_log.Write("SPI_OpenEx\n");
        if (FTC_STATUS s = m_spi.OpenEx(name, location, &handle))
            return LibraryFail(s, " Thrown Error ");
    } else {
        // Device numbers start at 0, so with two converters the second one is opened.
        char name[50] = "";
        if (FTC_STATUS s = m_spi.GetDeviceNameLocID(1, name, sizeof name, &location))
            return LibraryFail(s, " Thrown Error ");
        name[sizeof name - 1] = '\0';
        if (FTC_STATUS s = m_spi.OpenEx(name, location, &handle))
            return LibraryFail(s, " Thrown Error ");
    }
    // The handle is stored before the clock is set up, so that if a later step fails, the
    // destructor or the next Initialise still closes it.
    m_handle = handle;
    m_opened = true;
    m_log.Write("SPI_GetClock\n");
    uint32_t hz = 0;
    if (FTC_STATUS s = m_spi.GetClock(kClockDivisor, &hz))
        return LibraryFail(s, " Thrown Error ");
    m_log.Write("SPI_InitDevice\n");
    if (FTC_STATUS s = m_spi.InitDevice(m_handle, kClockDivisor))
        return LibraryFail(s, " Thrown Error ");
    m_log.Write("SPI_SetMode\n");
    m_log.Write("Success\n");
    return S_OK;
}

// Closes the converter but leaves the log, the simulation file and the mode alone. Live transfers
// then fail in DeviceReady until Initialise opens the device again.
HRESULT Comm::Uninitialise() {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    m_log.Stamp("\nCComm::UnInitialise()");
    if (m_spi.IsLoaded())
        m_spi.Close(m_handle); // also when never opened: the status is ignored
    m_handle = 0;
    m_opened = false;
    return S_OK;
}

// Returns a fixed text without touching the device, whatever the input. The caller owns the
// string.
HRESULT Comm::WriteAndRead(BSTR, BSTR* read) {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    if (!read)
        return E_POINTER;
    *read = SysAllocString(u"Hello World");
    return *read ? S_OK : E_OUTOFMEMORY;
}

// Stops a live or recording transfer before it reaches the library with no open handle.
HRESULT Comm::DeviceReady() {
    if (m_opened && m_spi.IsLoaded())
        return S_OK;
    const char* why = "The converter device is not open: Initialise did not succeed";
    m_log.Write(std::string("Thrown Error ") + why);
    return Fail(why);
}

HRESULT Comm::WriteBuffer(LONG instruction, BSTR index, LONG offset) {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    m_log.Stamp("\nCComm::WriteBuffer()");
    RequestFrame frame;
    // The stored length is used instead of searching for a terminator, so embedded zero characters
    // reach the frame check. A null index counts as empty.
    const std::u16string_view indexText = index ? std::u16string_view(index, SysStringLen(index)) : u"";
    if (const std::string why = BuildRequestFrame(instruction, indexText, offset, &frame); !why.empty()) {
        m_log.Write("Thrown Error " + why);
        return Fail(why);
    }
    m_log.Write(frame.label);
    for (uint8_t b : frame.bytes)
        m_log.Printf("%X ", b);
    // In playback the request has been checked and logged but goes nowhere: the next ReadBuffer
    // takes the next bytes of the file, whatever was asked for.
    if (m_simMode == kPlayback)
        return S_OK;
    if (HRESULT hr = DeviceReady(); FAILED(hr))
        return hr;
    const uint8_t command = kWriteCommand;
    // The library takes lengths in bits as well as bytes: 8 control bits for the command, then 8
    // for each byte of the frame.
    if (FTC_STATUS s = m_spi.Write(m_handle, &kStart, false, false, 8, &command, 1, true, 8 * kRequestFrameBytes,
                                   frame.bytes.data(), kRequestFrameBytes, &kNoWait, &kPinsLow))
        return LibraryFail(s, "Thrown Error ");
    return S_OK;
}

// One live chunk: poll until ready (at most 500 polls), then read it, dropping a lead byte
// when the status asked for that.
HRESULT Comm::ReadChunk(uint8_t* out, size_t n) {
    const uint8_t command = kReadCommand;
    uint8_t status = 0;
    // The polls follow each other without a pause, so the wait is limited by their number and not
    // by a set time.
    for (int poll = 1;; ++poll) {
        uint32_t got = 0;
        if (FTC_STATUS s = m_spi.Read(m_handle, &kStart, false, false, 8, &command, 1, false, false, 8, &status,
                                      &got, &kPinsLow))
            return LibraryFail(s, "Thrown Error ");
        if (got != 1) {
            const std::string why = "The converter returned " + std::to_string(got) + " status bytes instead of 1";
            m_log.Write("Thrown Error " + why);
            return Fail(why);
        }
        m_log.Printf("Poll:%X ", status);
        if (poll == kMaxPolls) {
            // The 500th poll ends the wait even when it reports ready.
            m_log.Write(std::string("Thrown Error : ") + kTimeout);
            return Fail(kTimeout);
        }
        if (status == kReadyDrop || status == kReady)
            break;
    }
    // For a full chunk after 0xAB, 65 bytes or 520 bits are read, which is why buf has one spare
    // place; after 0xAC it is 64 bytes.
    const size_t skip = status == kReadyDrop ? 1 : 0;
    uint8_t buf[kChunk + 1];
    uint32_t got = 0;
    if (FTC_STATUS s = m_spi.Read(m_handle, &kStart, false, false, 8, &command, 1, false, false,
                                  uint32_t(8 * (n + skip)), buf, &got, &kPinsLow))
        return LibraryFail(s, "Thrown Error ");
    // A short reply is refused before the copy, so out is filled completely or not at all.
    if (got != n + skip) {
        const std::string why =
            "The converter returned " + std::to_string(got) + " bytes instead of " + std::to_string(n + skip);
        m_log.Write("Thrown Error " + why);
        return Fail(why);
    }
    std::memcpy(out, buf + skip, n);
    return S_OK;
}

HRESULT Comm::ReadBuffer(SAFEARRAY** pLarr, LONG length) {
    if (WrongThread())
        return RPC_E_WRONG_THREAD;
    m_log.Stamp("\nCComm::ReadBuffer()");
    if (!pLarr)
        return E_POINTER;
    SAFEARRAY* arr = *pLarr;
    if (HRESULT hr = SafeArrayLock(arr); FAILED(hr))
        return hr;
    // Once the array is locked, each way out has to go through this helper, or the caller could
    // not resize or free it.
    auto unlocked = [arr](HRESULT hr) {
        SafeArrayUnlock(arr);
        return hr;
    };
    // Nothing to read counts as success. The test comes before the cast to ULONG below, which
    // would turn -1 into a huge length.
    if (length <= 0)
        return unlocked(S_OK);
    if (arr->cDims != 1 || arr->cbElements != 1 || arr->rgsabound[0].cElements < ULONG(length)) {
        // Nothing may be written past the caller's array.
        const std::string why = "The byte array holds " + std::to_string(arr->rgsabound[0].cElements) +
                                " elements, fewer than the " + std::to_string(length) + " bytes to read";
        m_log.Write("Thrown Error " + why);
        return unlocked(Fail(why));
    }
    if (m_simMode != kPlayback)
        if (HRESULT hr = DeviceReady(); FAILED(hr))
            return unlocked(hr);
    auto* dst = static_cast<uint8_t*>(arr->pvData);
    for (size_t stored = 0; stored < size_t(length);) {
        // A length of 131 is read as 64, 64 and 3 bytes. If a later chunk fails, the earlier ones
        // are already in the caller's array.
        const size_t n = std::min(kChunk, size_t(length) - stored);
        uint8_t chunk[kChunk];
        // The file is open whenever this mode is set, because Initialise falls back to kLive if it
        // cannot open it. Each chunk is followed by one separator byte, so 131 bytes take 134 in
        // the file, and playback must ask for the same lengths as the recording did.
        if (m_simMode == kPlayback) {
            m_log.Printf("Bef----%ld----", std::ftell(m_sim));
            const size_t got = std::fread(chunk, 1, n, m_sim);
            std::fill(chunk + got, chunk + n, uint8_t(0xFF)); // past the end of the recording
            std::fgetc(m_sim);                                // the record separator
        } else {
            if (HRESULT hr = ReadChunk(chunk, n); FAILED(hr))
                return unlocked(hr);
            // Only chunks that arrived whole are recorded. Flushing each one keeps it in the file
            // even if the program ends abruptly.
            if (m_simMode == kRecord && m_sim) {
                std::fwrite(chunk, 1, n, m_sim);
                std::fputc(0x0A, m_sim);
                std::fflush(m_sim);
            }
        }
        std::memcpy(dst + stored, chunk, n);
        for (size_t i = 0; i < n; ++i)
            m_log.Printf("%X ", chunk[i]);
        m_log.Write("\n");
        stored += n;
    }
    return unlocked(S_OK);
}

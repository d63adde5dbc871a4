/*
 * Drives an IDispatch object by method name and scripts the simulated converter behind it, so a
 * test can compare what a call returned with what reached the device. A Bridge must be created
 * before a call; each call packs its arguments into VARIANTs, and Call turns the outcome into a
 * CallResult of Qt strings. A Sim must be opened before its function pointers are used; a scenario
 * is then loaded and the recorded events read back.
 */
#pragma once
// Test helpers: the bridge used exactly as the program uses it (created by programmatic
// identifier, called late-bound through IDispatch), and the simulated converter's controls.
#include "ComBase.h"
#include "ComTypeLib.h"
#include "OndrixSimControl.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTest>
#include <dlfcn.h>
#include <optional>
#include <vector>

namespace bridgetest {

// Copies by length, so embedded nulls survive and an empty string becomes an allocated zero-length
// BSTR, not a null one. The caller owns the result.
inline BSTR ToBstr(const QString& s) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.utf16()), UINT(s.size()));
}

inline QString FromBstr(BSTR s) {
    return s ? QString::fromUtf16(s, qsizetype(SysStringLen(s))) : QString();
}

// Registers (or unregisters) the bridge with the registration tool, as an installer would.
inline int RunRegsvr(bool unregister, QString* output = nullptr) {
    QProcess p;
    QStringList args;
    if (unregister)
        args << QStringLiteral("-u");
    args << QStringLiteral(LINKBRIDGE_PATH);
    p.start(QStringLiteral(REGSVR_PATH), args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    // A crash gives -1, which the tool's own exit codes cannot be mistaken for.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

struct CallResult {
    HRESULT hr = S_OK;
    SCODE scode = S_OK; // the method's own result behind DISP_E_EXCEPTION
    QString description;
    QString source;
};

class Bridge {
public:
    Bridge() = default;
    // The object owns one COM reference; a copy would release the same pointer twice.
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
    ~Bridge() { Release(); }

    HRESULT Create(const char* progId = "Linkbridge.Comm.1") {
        CLSID clsid{};
        const std::u16string id = Utf8ToUtf16(progId);
        HRESULT hr = CLSIDFromProgID(id.c_str(), &clsid);
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&disp));
    }
    void Release() {
        if (disp)
            disp->Release();
        // Clearing the pointer makes a second Release, including the destructor's, do nothing.
        disp = nullptr;
    }

    // Takes over the BSTR arguments: they are freed after the call, so a VARIANT from Str must not
    // be used again. Other kinds stay with the caller, which is why ReadBuffer destroys its own
    // array.
    CallResult Call(const char* name, std::vector<VARIANT> args, VARIANT* result = nullptr) {
        EXCEPINFO ex{};
        CallResult r;
        r.hr = DispCallByName(disp, name, args.data(), UINT(args.size()), result, &ex);
        r.scode = ex.scode;
        // Both strings must be copied before ClearExcepInfo frees the BSTRs they come from.
        r.description = FromBstr(ex.bstrDescription);
        r.source = FromBstr(ex.bstrSource);
        ClearExcepInfo(&ex);
        for (VARIANT& v : args)
            if (v.vt == VT_BSTR)
                VariantClear(&v);
        return r;
    }

    static VARIANT Long(LONG v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    }
    static VARIANT Str(const std::optional<QString>& s) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_BSTR;
        // No value gives a null BSTR and an empty QString an allocated empty one, so a test can
        // pass either form.
        x.bstrVal = s ? ToBstr(*s) : nullptr;
        return x;
    }

    CallResult Initialise(const std::optional<QString>& log, const std::optional<QString>& sim, LONG mode,
                          LONG sleep = 25) {
        return Call("Initialise", {Str(log), Str(sim), Long(mode), Long(sleep)});
    }
    CallResult Uninitialise() { return Call("Uninitialise", {}); }
    CallResult WriteBuffer(LONG instruction, const QString& index, LONG offset) {
        return Call("WriteBuffer", {Long(instruction), Str(index), Long(offset)});
    }
    // Reads into a fresh array of `size` bytes (default: the read length) filled with `fill`.
    CallResult ReadBuffer(LONG length, QByteArray* out, LONG size = -1, uint8_t fill = 0x5A) {
        // With size -1 the array matches the request, and a negative length gives an empty array.
        // An explicit size makes the two disagree: length 10 with size 4 asks for ten bytes into a
        // four-byte array.
        SAFEARRAY* arr = SafeArrayCreateVector(VT_UI1, 0, ULONG(size < 0 ? std::max<LONG>(length, 0) : size));
        // Bytes the call leaves alone keep the fill value, which shows a test how far the write
        // went.
        memset(arr->pvData, fill, arr->rgsabound[0].cElements);
        VARIANT a;
        VariantInit(&a);
        a.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
        a.pparray = &arr;
        CallResult r = Call("ReadBuffer", {a, Long(length)});
        // Taken before the array is destroyed, so a test can see whether the call left it locked.
        locksAfterRead = arr->cLocks;
        if (out)
            *out = QByteArray(static_cast<const char*>(arr->pvData), qsizetype(arr->rgsabound[0].cElements));
        SafeArrayDestroy(arr);
        return r;
    }

    IDispatch* disp = nullptr;
    ULONG locksAfterRead = 0;
};

// The simulated FTCSPI library: the same instance the bridge loads, found on LD_LIBRARY_PATH.
class Sim {
public:
    bool Open() {
        m_handle = dlopen("libFTCSPI.so", RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return false;
        load = reinterpret_cast<decltype(load)>(dlsym(m_handle, "OndrixSimLoadScenarioText"));
        lastError = reinterpret_cast<decltype(lastError)>(dlsym(m_handle, "OndrixSimLastError"));
        count = reinterpret_cast<decltype(count)>(dlsym(m_handle, "OndrixSimEventCount"));
        get = reinterpret_cast<decltype(get)>(dlsym(m_handle, "OndrixSimGetEvent"));
        clear = reinterpret_cast<decltype(clear)>(dlsym(m_handle, "OndrixSimClearEvents"));
        openHandles = reinterpret_cast<decltype(openHandles)>(dlsym(m_handle, "OndrixSimOpenHandles"));
        // True only when all six functions were found. The library stays loaded until the
        // destructor, since the pointers lead into it.
        return load && lastError && count && get && clear && openHandles;
    }
    ~Sim() {
        if (m_handle)
            dlclose(m_handle);
    }
    bool Load(const char* text) {
        if (load(text) == 0)
            return true;
        qWarning("scenario: %s", lastError());
        return false;
    }
    // Copies the recorded events in order, keeping those whose call name equals the given one;
    // null keeps them all.
    std::vector<OndrixSimEvent> Events(const char* call = nullptr) {
        std::vector<OndrixSimEvent> out;
        for (uint32_t i = 0; i < count(); ++i) {
            OndrixSimEvent e;
            get(i, &e);
            if (!call || qstrcmp(e.call, call) == 0)
                out.push_back(e);
        }
        return out;
    }

    int (*load)(const char*) = nullptr;
    const char* (*lastError)() = nullptr;
    uint32_t (*count)() = nullptr;
    int (*get)(uint32_t, OndrixSimEvent*) = nullptr;
    void (*clear)() = nullptr;
    uint32_t (*openHandles)() = nullptr;

private:
    void* m_handle = nullptr;
};

inline QByteArray EventData(const OndrixSimEvent& e) {
    return QByteArray(reinterpret_cast<const char*>(e.data), qsizetype(e.dataBytes));
}

// Builds expected bytes, filling up to padTo: Hex({1, 2}, 4) gives 01 02 AA AA. A padTo below the
// length cuts nothing off.
inline QByteArray Hex(std::initializer_list<int> bytes, int padTo = 0, int pad = 0xAA) {
    QByteArray b;
    for (int x : bytes)
        b.append(char(x));
    while (b.size() < padTo)
        b.append(char(pad));
    return b;
}

} // namespace bridgetest

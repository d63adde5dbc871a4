#pragma once
// The Comm object: one download run's link to the instrument through the SPI converter, with
// the optional diagnostic log and the record/playback file of replies.
#include "ComTypeLib.h"
#include "DiagLog.h"
#include "Linkbridge.h"
#include "SpiLibrary.h"

#include <atomic>
#include <string>
#include <thread>

// Live objects and server locks of the module, for DllCanUnloadNow.
extern std::atomic<long> g_linkbridgeObjects;
extern std::atomic<long> g_linkbridgeLocks;

class Comm final : public IComm, public ISupportErrorInfo {
public:
    enum SimMode : LONG { kLive = 0, kRecord = 1, kPlayback = 2 };

    Comm();
    ~Comm();

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // IDispatch
    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excep, UINT* argErr) override;
    // IComm
    HRESULT Initialise(BSTR bstrOndrixLogFile, BSTR bstrOndrixSimFile, LONG lSimMode, LONG lDriverSleep) override;
    HRESULT Uninitialise() override;
    HRESULT WriteAndRead(BSTR bstrWrite, BSTR* pbstrRead) override;
    HRESULT WriteBuffer(LONG lInstruction, BSTR bstrIndex, LONG lOffset) override;
    HRESULT ReadBuffer(SAFEARRAY** pLarr, LONG plReadLength) override;
    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    HRESULT Fail(const std::string& description);
    HRESULT LibraryFail(FTC_STATUS status, const char* logPrefix);
    HRESULT ReadChunk(uint8_t* out, size_t n);
    bool WrongThread() const { return std::this_thread::get_id() != m_thread; }
    HRESULT DeviceReady();

    std::atomic<ULONG> m_refs{1};
    std::thread::id m_thread;
    LONG m_simMode = kLive;
    FTC_HANDLE m_handle = 0;
    bool m_opened = false;
    DiagLog m_log;
    FILE* m_sim = nullptr;
    SpiLibrary m_spi;
};

// The interface description shared by IDispatch and the registered type library.
extern const InterfaceDesc kICommDesc;
extern const TypeLibDesc kLinkbridgeTypeLib;

// Per-thread error information.
#include "ComBase.h"

#include <atomic>
#include <new>

namespace {

// Keeps one COM error record per thread, so that a failing call can leave a source and a
// description beside its HRESULT. SetComError fills a record through ICreateErrorInfo, switches to
// its IErrorInfo side and parks it in the thread's slot. GetErrorInfo empties that slot and hands
// the reference to the caller. Texts are held as UTF-16 strings and copied into a fresh BSTR for
// each reader.
BSTR Copy(const std::u16string& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

std::u16string FromOle(LPCOLESTR s) { return s ? std::u16string(s) : std::u16string(); }

class ErrorRecord final : public IErrorInfo, public ICreateErrorInfo {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT GetGUID(GUID* guid) override {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* s) override { return Out(m_source, s); }
    HRESULT GetDescription(BSTR* s) override { return Out(m_description, s); }
    HRESULT GetHelpFile(BSTR* s) override { return Out(m_helpFile, s); }
    HRESULT GetHelpContext(DWORD* c) override {
        if (!c)
            return E_INVALIDARG;
        *c = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID guid) override {
        m_guid = guid;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR s) override {
        m_source = FromOle(s);
        return S_OK;
    }
    HRESULT SetDescription(LPCOLESTR s) override {
        m_description = FromOle(s);
        return S_OK;
    }
    HRESULT SetHelpFile(LPCOLESTR s) override {
        m_helpFile = FromOle(s);
        return S_OK;
    }
    HRESULT SetHelpContext(DWORD c) override {
        m_helpContext = c;
        return S_OK;
    }

private:
    static HRESULT Out(const std::u16string& v, BSTR* out) {
        if (!out)
            return E_INVALIDARG;
        *out = Copy(v);
        // An empty text still yields an allocated BSTR, so null here means that the allocation
        // failed.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // The creator owns the first reference, so CreateErrorInfo hands the record out without an
    // AddRef.
    std::atomic<ULONG> m_refs{1};
    GUID m_guid{};
    std::u16string m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

// Releases whatever record a thread leaves behind when it ends.
struct ThreadSlot {
    IErrorInfo* info = nullptr;
    ~ThreadSlot() {
        if (info)
            info->Release();
    }
};
thread_local ThreadSlot t_slot;

} // namespace

extern "C" HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
    if (!out)
        return E_INVALIDARG;
    auto* rec = new (std::nothrow) ErrorRecord;
    *out = rec;
    return rec ? S_OK : E_OUTOFMEMORY;
}

extern "C" HRESULT SetErrorInfo(ULONG, IErrorInfo* info) {
    // The new record is referenced before the old one is released: setting the record that is
    // already in the slot could otherwise drop its last reference.
    if (info)
        info->AddRef();
    if (t_slot.info)
        t_slot.info->Release();
    t_slot.info = info;
    return S_OK;
}

extern "C" HRESULT GetErrorInfo(ULONG, IErrorInfo** info) {
    if (!info)
        return E_INVALIDARG;
    *info = t_slot.info; // the caller takes over the reference
    t_slot.info = nullptr;
    // S_FALSE means the thread had no record. A second call in a row gets it, since the first one
    // emptied the slot.
    return *info ? S_OK : S_FALSE;
}

// Returns hr on every path, even when no record could be made, so a caller can report and return
// in one statement.
HRESULT SetComError(HRESULT hr, const IID& iid, std::string_view source, std::string_view description) {
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)))
        return hr;
    create->SetGUID(iid);
    create->SetSource(Utf8ToUtf16(source).c_str());
    create->SetDescription(Utf8ToUtf16(description).c_str());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
        SetErrorInfo(0, info);
        info->Release();
    }
    // The count runs 1 from creation, 2 after QueryInterface, 3 in the slot, then 2 and 1 after
    // the two releases: the slot alone keeps the record.
    create->Release();
    return hr;
}

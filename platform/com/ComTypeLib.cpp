// Type library registration, type information and the argument helpers of automation calls.
#include "ComTypeLib.h"

#include "ClassRegistry.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// Serves automation from constant descriptions: it writes a type library's registry keys, exposes
// an interface description as ITypeInfo, and moves arguments in and out of IDispatch calls.
// Registering and unregistering build the library key with the same LibKey, so they meet at the
// same place. DispCallByName reverses the caller's arguments for Invoke, and DispGetParam undoes
// that on the server side by counting from the end. Type information and method lookups point into
// the description and copy none of it. Names are matched here without regard to ASCII case; other
// bytes must be equal.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string VersionText(const TypeLibDesc& lib) {
    return std::to_string(lib.major) + "." + std::to_string(lib.minor);
}

std::string LibKey(const TypeLibDesc& lib) { return "TypeLib\\" + GuidToText(*lib.libid) + "\\" + VersionText(lib); }

class DescTypeInfo final : public ITypeInfo {
public:
    explicit DescTypeInfo(const InterfaceDesc& d) : m_desc(d) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ITypeInfo) {
            *ppv = static_cast<ITypeInfo*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    HRESULT GetTypeGuid(GUID* guid) override {
        if (!guid)
            return E_INVALIDARG;
        *guid = *m_desc.iid;
        return S_OK;
    }
    HRESULT GetFuncCount(UINT* count) override {
        if (!count)
            return E_INVALIDARG;
        *count = m_desc.methodCount;
        return S_OK;
    }
    HRESULT GetFuncId(UINT index, MEMBERID* id) override {
        if (!id)
            return E_INVALIDARG;
        if (index >= m_desc.methodCount)
            return TYPE_E_ELEMENTNOTFOUND;
        *id = m_desc.methods[index].dispid;
        return S_OK;
    }
    // names[0] is a method and the rest are names of its parameters, whose identifiers are their
    // zero-based positions. For a method with parameters path and mode, asking for the method,
    // "mode" and "x" gives its dispid, 1 and -1, with DISP_E_UNKNOWNNAME.
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (!names || !ids || count == 0)
            return E_INVALIDARG;
        // Every slot starts as unknown, so the caller finds -1 wherever a name was not matched,
        // even on the early return.
        for (UINT i = 0; i < count; ++i)
            ids[i] = -1;
        const MethodDesc* method = nullptr;
        const std::string first = Utf16ToUtf8(names[0] ? names[0] : u"");
        for (UINT m = 0; m < m_desc.methodCount; ++m)
            if (SameName(first, m_desc.methods[m].name))
                method = &m_desc.methods[m];
        if (!method)
            return DISP_E_UNKNOWNNAME;
        ids[0] = method->dispid;
        HRESULT hr = S_OK;
        for (UINT i = 1; i < count; ++i) {
            const std::string pn = Utf16ToUtf8(names[i] ? names[i] : u"");
            for (UINT p = 0; p < method->paramCount; ++p)
                if (SameName(pn, method->params[p].name))
                    ids[i] = static_cast<MEMBERID>(p);
            // An unknown parameter does not end the loop; the remaining names are still resolved.
            if (ids[i] == -1)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override {
        const char* n = nullptr;
        const char* h = nullptr;
        // MEMBERID_NIL asks about the interface itself, any other value about one method.
        if (memid == MEMBERID_NIL) {
            n = m_desc.name;
            h = m_desc.help;
        } else if (const MethodDesc* m = FindMethod(m_desc, memid)) {
            n = m->name;
            h = m->help;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        // Each output is optional and skipped when null. A missing help text becomes an empty
        // string, but a name must be present in the description.
        if (name)
            *name = SysAllocStringUtf8(n);
        if (doc)
            *doc = SysAllocStringUtf8(h ? h : "");
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }

private:
    std::atomic<ULONG> m_refs{1};
    // Held by reference, so the description must outlive every type information object made from
    // it; constant static data does.
    const InterfaceDesc& m_desc;
};

// Follows by-reference variants down to the value they refer to.
const VARIANT* Deref(const VARIANT* v) {
    // Only a reference to another variant is followed. References to plain values, such as VT_I4
    // with VT_BYREF, are left to the caller, and a null link ends the walk with null.
    while (v && v->vt == (VT_VARIANT | VT_BYREF))
        v = v->pvarVal;
    return v;
}

} // namespace

HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& serverPath) {
    ClassRegistry reg;
    if (!reg.Load())
        return REGDB_E_READREGDB;
    const std::string key = LibKey(lib);
    reg.SetValue(key, "", lib.help);
    reg.SetValue(key + "\\FLAGS", "", "0");
    // "/opt/app/server.so" gives "/opt/app"; a path without a slash gives an empty folder.
    const size_t slash = serverPath.find_last_of('/');
    reg.SetValue(key + "\\HELPDIR", "", slash == std::string::npos ? std::string() : serverPath.substr(0, slash));
    char lcid[16];
    // The locale becomes a key name in hexadecimal without a prefix, so 0x409 gives "409". Eight
    // digits and the terminator fit the buffer.
    std::snprintf(lcid, sizeof lcid, "%x", lib.lcid);
    reg.SetValue(key + "\\" + lcid + "\\elf", "", serverPath);
    for (UINT i = 0; i < lib.interfaceCount; ++i) {
        const InterfaceDesc& itf = lib.interfaces[i];
        const std::string ik = "Interface\\" + GuidToText(*itf.iid);
        reg.SetValue(ik, "", itf.name);
        reg.SetValue(ik + "\\TypeLib", "", GuidToText(*lib.libid));
        // The interface key carries both the library's identifier and its version, which together
        // name the TypeLib key written above.
        reg.SetValue(ik + "\\TypeLib", "Version", VersionText(lib));
    }
    return reg.Save() ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT UnRegisterTypeLib(const TypeLibDesc& lib) {
    ClassRegistry reg;
    if (!reg.Load())
        return REGDB_E_READREGDB;
    // An unregistered version ends the call before any interface key is touched.
    if (!reg.KeyExists(LibKey(lib)))
        return TYPE_E_LIBNOTREGISTERED;
    // Removes the key of this major.minor only; keys of other versions under the same identifier
    // stay.
    reg.DeleteTree(LibKey(lib));
    for (UINT i = 0; i < lib.interfaceCount; ++i)
        reg.DeleteTree("Interface\\" + GuidToText(*lib.interfaces[i].iid));
    return reg.Save() ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT CreateTypeInfo(const InterfaceDesc& desc, ITypeInfo** out) {
    if (!out)
        return E_INVALIDARG;
    *out = new (std::nothrow) DescTypeInfo(desc);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Returns a pointer into the description's own array, so it is valid as long as the description.
// With duplicate identifiers the first one wins.
const MethodDesc* FindMethod(const InterfaceDesc& desc, DISPID id) {
    for (UINT m = 0; m < desc.methodCount; ++m)
        if (desc.methods[m].dispid == id)
            return &desc.methods[m];
    return nullptr;
}

HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result, UINT* argErr) {
    if (!params || !result)
        return E_INVALIDARG;
    // Also covers a call without arguments, so the subtraction below cannot wrap.
    if (position >= params->cArgs)
        return DISP_E_PARAMNOTFOUND;
    // rgvarg holds the arguments in reverse: of three, position 0 is at index 2.
    const UINT index = params->cArgs - 1 - position;
    VARIANT* slot = &params->rgvarg[index];
    const VARIANT* v = Deref(slot);
    auto mismatch = [&] {
        if (argErr)
            *argErr = index;
        return DISP_E_TYPEMISMATCH;
    };
    // Makes the result VT_EMPTY, which is how it stays on the error returns below.
    VariantInit(result);
    if (!v)
        return mismatch();
    // Separates the type from the by-reference flag, so each case can read either the value or
    // what it points to.
    const VARTYPE base = v->vt & ~VT_BYREF;
    const bool byRef = (v->vt & VT_BYREF) != 0;
    if (vt == VT_I4) {
        double d = 0;
        switch (base) {
        case VT_I4: result->lVal = byRef ? *v->plVal : v->lVal; break;
        case VT_I2: result->lVal = byRef ? *v->piVal : v->iVal; break;
        case VT_UI1: result->lVal = byRef ? *v->pbVal : v->bVal; break;
        case VT_R8:
            d = byRef ? *v->pdblVal : v->dblVal;
            // Tested before the cast, because converting NaN, infinity or an out-of-range double
            // to an integer is undefined.
            if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
                return mismatch();
            // Rounds in the current floating-point mode; by default halves go to the even
            // neighbour, so 2.5 gives 2 and 3.5 gives 4.
            result->lVal = static_cast<LONG>(std::nearbyint(d));
            break;
        default: return mismatch();
        }
        result->vt = VT_I4;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        if (base != VT_BSTR)
            return mismatch();
        result->vt = VT_BSTR;
        // The pointer is borrowed from the argument. The caller must not pass this result to
        // VariantClear, which would free a string it does not own.
        result->bstrVal = byRef ? *v->pbstrVal : v->bstrVal;
        return S_OK;
    }
    if (vt == (VT_ARRAY | VT_UI1)) {
        if (base != (VT_ARRAY | VT_UI1))
            return mismatch();
        // Hands out the caller's own array slot, so that a callee could replace the array.
        result->vt = VT_ARRAY | VT_UI1 | VT_BYREF;
        // For a by-value array this is the address of the field inside the argument's variant, so
        // it is usable only while that variant lives.
        result->pparray = byRef ? v->pparray : const_cast<SAFEARRAY**>(&v->parray);
        return S_OK;
    }
    return DISP_E_BADVARTYPE;
}

HRESULT DispCallByName(IDispatch* target, const char* name, VARIANT* args, UINT argCount, VARIANT* result,
                       EXCEPINFO* excep) {
    if (!target || !name)
        return E_INVALIDARG;
    // Must stay alive through the lookup, since names points into its buffer.
    std::u16string wide = Utf8ToUtf16(name);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = 0;
    HRESULT hr = target->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id);
    if (FAILED(hr))
        return hr;
    // Plain copies of the variants: strings and arrays are shared with args, not duplicated, and
    // nothing here clears them.
    std::vector<VARIANT> reversed(argCount);
    for (UINT i = 0; i < argCount; ++i)
        reversed[i] = args[argCount - 1 - i];
    // All arguments are positional, so there are no named identifiers and their count is 0.
    DISPPARAMS params{reversed.data(), nullptr, argCount, 0};
    UINT argErr = 0;
    hr = target->Invoke(id, IID_NULL, 0x409, DISPATCH_METHOD, &params, result, excep, &argErr);
    // By-value arrays may have been replaced by the callee: hand the slots back.
    for (UINT i = 0; i < argCount; ++i)
        args[argCount - 1 - i] = reversed[i];
    // The slots have been handed back whatever hr says, as a callee may replace an array and still
    // fail. The position in argErr is not passed on.
    return hr;
}

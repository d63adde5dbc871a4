#pragma once
// Our component layer: the few types and calls that an in-process automation server and its
// client need on a platform that has none (result codes, GUIDs, automation strings, byte arrays,
// variants, the base interfaces and per-thread error information). Everything lives in the
// shared library TremoraCom so that a server and its client see the same error slot.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#define TCOM_API __attribute__((visibility("default")))

using HRESULT = int32_t;
using SCODE = int32_t;
using LONG = int32_t; // automation "long" is 32 bits on every platform
using ULONG = uint32_t;
using UINT = uint32_t;
using USHORT = uint16_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using LCID = uint32_t;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

constexpr HRESULT ComHr(uint32_t v) { return static_cast<HRESULT>(v); }
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = ComHr(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = ComHr(0x80004002);
inline constexpr HRESULT E_POINTER = ComHr(0x80004003);
inline constexpr HRESULT E_FAIL = ComHr(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = ComHr(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = ComHr(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = ComHr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = ComHr(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = ComHr(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = ComHr(0x80040111);
inline constexpr HRESULT REGDB_E_READREGDB = ComHr(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = ComHr(0x80040151);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = ComHr(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = ComHr(0x8004015F);
inline constexpr HRESULT CO_E_NOTINITIALIZED = ComHr(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = ComHr(0x800401F3);
inline constexpr HRESULT CO_E_ERRORINDLL = ComHr(0x800401F9);
inline constexpr HRESULT SELFREG_E_TYPELIB = ComHr(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = ComHr(0x80040201);
inline constexpr HRESULT RPC_E_CHANGED_MODE = ComHr(0x80010106);
inline constexpr HRESULT RPC_E_WRONG_THREAD = ComHr(0x8001010E);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = ComHr(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = ComHr(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = ComHr(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = ComHr(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = ComHr(0x80020006);
inline constexpr HRESULT DISP_E_NONAMEDARGS = ComHr(0x80020007);
inline constexpr HRESULT DISP_E_BADVARTYPE = ComHr(0x80020008);
inline constexpr HRESULT DISP_E_EXCEPTION = ComHr(0x80020009);
inline constexpr HRESULT DISP_E_BADINDEX = ComHr(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = ComHr(0x8002000D);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = ComHr(0x8002000E);
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = ComHr(0x8002801D);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = ComHr(0x8002802B);

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_ITypeInfo{0x00020401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IErrorInfo{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo{
    0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo{
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case.
TCOM_API std::string GuidToText(const GUID& g);
// Accepts the braced form (case-insensitive); false leaves *out untouched.
TCOM_API bool GuidFromText(std::string_view text, GUID* out);

// Automation strings: UTF-16, NUL-terminated, preceded by their byte length (32 bits).
TCOM_API BSTR SysAllocString(LPCOLESTR s);
TCOM_API BSTR SysAllocStringLen(LPCOLESTR s, UINT chars);
TCOM_API void SysFreeString(BSTR s);
TCOM_API UINT SysStringLen(BSTR s);
TCOM_API UINT SysStringByteLen(BSTR s);
// Conversions for our own C++ code (UTF-8 <-> UTF-16; a null string reads as empty).
TCOM_API BSTR SysAllocStringUtf8(std::string_view utf8);
TCOM_API std::string BstrToUtf8(BSTR s);
TCOM_API std::u16string Utf8ToUtf16(std::string_view utf8);
TCOM_API std::string Utf16ToUtf8(std::u16string_view utf16);

// Variant types used by automation calls.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

// Byte arrays: one dimension, one byte per element.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

// Only VT_UI1 vectors exist here; any other type gives a null array.
TCOM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Fails with DISP_E_ARRAYISLOCKED while the array is locked.
TCOM_API HRESULT SafeArrayDestroy(SAFEARRAY* psa);
TCOM_API HRESULT SafeArrayLock(SAFEARRAY* psa);
TCOM_API HRESULT SafeArrayUnlock(SAFEARRAY* psa);
TCOM_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
TCOM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
TCOM_API UINT SafeArrayGetDim(SAFEARRAY* psa);
TCOM_API UINT SafeArrayGetElemsize(SAFEARRAY* psa);
TCOM_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* bound);
TCOM_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* bound);

struct IUnknown;
struct IDispatch;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        int16_t iVal;
        uint8_t bVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        LONG* plVal;
        double* pdblVal;
        int16_t* piVal;
        uint8_t* pbVal;
        BSTR* pbstrVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
    };
};
using VARIANTARG = VARIANT;

TCOM_API void VariantInit(VARIANT* v);
// Frees what the variant owns (string, array, interface), then empties it.
TCOM_API HRESULT VariantClear(VARIANT* v);

struct DISPPARAMS {
    VARIANTARG* rgvarg; // arguments in reverse order: the last one first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    SCODE scode;
};
// Frees the strings of an exception record and zeroes it.
TCOM_API void ClearExcepInfo(EXCEPINFO* e);

enum : WORD { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };
inline constexpr MEMBERID MEMBERID_NIL = -1;
inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 2;
inline constexpr DWORD COINIT_MULTITHREADED = 0;

// Base interfaces. Objects are released, never deleted by their users.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// A reduced type description: enough to name an interface's members, their dispatch
// identifiers and their help texts.
struct ITypeInfo : IUnknown {
    virtual HRESULT GetTypeGuid(GUID* guid) = 0;
    virtual HRESULT GetFuncCount(UINT* count) = 0;
    virtual HRESULT GetFuncId(UINT index, MEMBERID* memid) = 0;
    virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
    // MEMBERID_NIL describes the interface itself. Any out pointer may be null.
    virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext,
                                     BSTR* helpFile) = 0;

protected:
    ~ITypeInfo() = default;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excep, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(int lock) = 0;

protected:
    ~IClassFactory() = default;
};

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

struct IErrorInfo : IUnknown {
    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPCOLESTR source) = 0;
    virtual HRESULT SetDescription(LPCOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPCOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

extern "C" {
// Per-thread error information: SetErrorInfo replaces the thread's record (null clears it);
// GetErrorInfo hands it over and clears it, S_FALSE when there is none.
TCOM_API HRESULT CreateErrorInfo(ICreateErrorInfo** out);
TCOM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
TCOM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info);

// Apartments: a thread must call CoInitializeEx before it creates objects. Only
// apartment-threaded callers exist here.
TCOM_API HRESULT CoInitializeEx(void* reserved, DWORD coinit);
TCOM_API void CoUninitialize();
// Programmatic identifier -> class identifier through the class registry (follows CurVer).
TCOM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
TCOM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** ppv);
TCOM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv);
// Unloads every loaded server whose DllCanUnloadNow says S_OK.
TCOM_API void CoFreeUnusedLibraries();
}

// Loads an in-process server file by its full path and calls its DllRegisterServer (or
// DllUnregisterServer); on failure *error says why.
TCOM_API HRESULT RegisterServerFile(const std::string& file, bool unregister, std::string* error);

// Convenience for our own code: sets the thread's error record and returns hr.
TCOM_API HRESULT SetComError(HRESULT hr, const IID& iid, std::string_view source, std::string_view description);

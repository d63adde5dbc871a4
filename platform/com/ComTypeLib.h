#pragma once
// Type descriptions of automation servers: a server keeps one TypeLibDesc as constant data
// (its type library), registers it with RegisterTypeLib and answers IDispatch with the generic
// type information and argument helpers below.
#include "ComBase.h"

enum : uint16_t { PARAMFLAG_FIN = 1, PARAMFLAG_FOUT = 2, PARAMFLAG_FRETVAL = 8 };
enum : uint16_t { TYPEFLAG_FDUAL = 0x40, TYPEFLAG_FOLEAUTOMATION = 0x100 };

struct ParamDesc {
    const char* name;
    VARTYPE vt;
    uint16_t flags;
};

struct MethodDesc {
    const char* name;
    DISPID dispid;
    const char* help;
    const ParamDesc* params;
    UINT paramCount;
};

struct InterfaceDesc {
    const char* name;
    const IID* iid;
    const char* help;
    uint16_t typeFlags;
    const MethodDesc* methods;
    UINT methodCount;
};

struct CoClassDesc {
    const char* name;
    const CLSID* clsid;
    const char* help;
    const InterfaceDesc* defaultInterface;
};

struct TypeLibDesc {
    const char* name;
    const GUID* libid;
    const char* help;
    uint16_t major;
    uint16_t minor;
    LCID lcid;
    const CoClassDesc* coclasses;
    UINT coclassCount;
    const InterfaceDesc* interfaces;
    UINT interfaceCount;
};

// Writes the library's keys (TypeLib\{libid}\major.minor and Interface\{iid} of each interface)
// into the class registry. serverPath is the file that carries the description.
TCOM_API HRESULT RegisterTypeLib(const TypeLibDesc& lib, const std::string& serverPath);
TCOM_API HRESULT UnRegisterTypeLib(const TypeLibDesc& lib);

// Type information over a constant description (names compared without regard to case).
TCOM_API HRESULT CreateTypeInfo(const InterfaceDesc& desc, ITypeInfo** out);

// Finds a method by dispatch identifier; null when there is none.
TCOM_API const MethodDesc* FindMethod(const InterfaceDesc& desc, DISPID id);

// Reads argument `position` (0 = leftmost) of an Invoke call as the type vt (VT_I4, VT_BSTR, ...),
// looking through by-reference variants and widening integers. The result owns nothing: a BSTR
// stays the caller's. On failure *argErr receives the argument's index in rgvarg.
TCOM_API HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result,
                              UINT* argErr);

// Client side of a late-bound call: name lookup, then Invoke with args given left to right.
// On DISP_E_EXCEPTION the exception record is filled (the caller clears it).
TCOM_API HRESULT DispCallByName(IDispatch* target, const char* name, VARIANT* args, UINT argCount,
                                VARIANT* result, EXCEPINFO* excep);

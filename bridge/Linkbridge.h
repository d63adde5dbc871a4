#pragma once
// Linkbridge's identity and its dual interface IComm, for clients that bind early (the program
// itself binds late, through IDispatch and the programmatic identifier "Linkbridge.Comm.1").
#include "ComBase.h"

inline constexpr GUID LIBID_LINKBRIDGELib{
    0x486EC4F3, 0xC8F3, 0x4AB8, {0x9C, 0x6C, 0x4A, 0x89, 0xC9, 0x0F, 0x45, 0x72}};
inline constexpr CLSID CLSID_Comm{0x54A208B9, 0xC418, 0x41E4, {0x8A, 0xC4, 0x80, 0xAE, 0x10, 0x73, 0x98, 0x38}};
inline constexpr IID IID_IComm{0xC668F042, 0xD7CC, 0x4CAF, {0x86, 0x07, 0x04, 0x27, 0xB7, 0x90, 0x39, 0x4B}};

inline constexpr const char* kLinkbridgeProgId = "Linkbridge.Comm.1";
inline constexpr const char* kLinkbridgeVersionIndependentProgId = "Linkbridge.Comm";

// Dispatch identifiers of IComm's methods.
enum : DISPID {
    DISPID_Initialise = 1,
    DISPID_Uninitialise = 2,
    DISPID_WriteAndRead = 3,
    DISPID_WriteBuffer = 4,
    DISPID_ReadBuffer = 5,
};

struct IComm : IDispatch {
    virtual HRESULT Initialise(BSTR bstrOndrixLogFile, BSTR bstrOndrixSimFile, LONG lSimMode,
                               LONG lDriverSleep) = 0;
    virtual HRESULT Uninitialise() = 0;
    virtual HRESULT WriteAndRead(BSTR bstrWrite, BSTR* pbstrRead) = 0;
    virtual HRESULT WriteBuffer(LONG lInstruction, BSTR bstrIndex, LONG lOffset) = 0;
    // plReadLength is a plain count; the bytes go to the array from its first element on.
    virtual HRESULT ReadBuffer(SAFEARRAY** pLarr, LONG plReadLength) = 0;

protected:
    ~IComm() = default;
};

// The server module: type library, class factory, object and lock counts, registration and
// the four in-process server entry points.
#include "ClassRegistry.h"
#include "Comm.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <new>

// C linkage keeps the plain names a loader looks up, and default visibility exports them even in a
// build that hides its other symbols.
#define LINKBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Order and types must follow the signature in IComm, because late-bound callers and the type
// library both rely on this description.
constexpr ParamDesc kInitialiseParams[] = {
    {"bstrOndrixLogFile", VT_BSTR, PARAMFLAG_FIN},
    {"bstrOndrixSimFile", VT_BSTR, PARAMFLAG_FIN},
    {"lSimMode", VT_I4, PARAMFLAG_FIN},
    {"lDriverSleep", VT_I4, PARAMFLAG_FIN},
};
constexpr ParamDesc kWriteAndReadParams[] = {
    {"WriteBuffer", VT_BSTR, PARAMFLAG_FIN},
    {"ReadBuffer", VT_BSTR | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL},
};
constexpr ParamDesc kWriteBufferParams[] = {
    {"lInstruction", VT_I4, PARAMFLAG_FIN},
    {"bstrIndex", VT_BSTR, PARAMFLAG_FIN},
    {"lOffset", VT_I4, PARAMFLAG_FIN},
};
// The array goes by reference, in and out, to match SAFEARRAY** in IComm::ReadBuffer; the length
// is passed by value in spite of its prefix.
constexpr ParamDesc kReadBufferParams[] = {
    {"pLarr", VT_ARRAY | VT_UI1 | VT_BYREF, PARAMFLAG_FIN | PARAMFLAG_FOUT},
    {"plReadLength", VT_I4, PARAMFLAG_FIN},
};
// The last number of each row is the length of its parameter table, so adding a parameter means
// changing both.
constexpr MethodDesc kICommMethods[] = {
    {"Initialise", DISPID_Initialise, "method Initialise", kInitialiseParams, 4},
    {"Uninitialise", DISPID_Uninitialise, "method Uninitialise", nullptr, 0},
    {"WriteAndRead", DISPID_WriteAndRead, "method WriteAndRead", kWriteAndReadParams, 2},
    {"WriteBuffer", DISPID_WriteBuffer, "method WriteBuffer", kWriteBufferParams, 3},
    {"ReadBuffer", DISPID_ReadBuffer, "method ReadBuffer", kReadBufferParams, 2},
};

} // namespace

// The extern declaration in Comm.h gives this const object external linkage. The closing 5 counts
// the rows of kICommMethods and must grow with them.
const InterfaceDesc kICommDesc{"IComm",
                               &IID_IComm,
                               "IComm Interface",
                               TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION,
                               kICommMethods,
                               5};
namespace {
constexpr CoClassDesc kCommClass{"Comm", &CLSID_Comm, "Comm Class", &kICommDesc};
}
const TypeLibDesc kLinkbridgeTypeLib{
    "LINKBRIDGELib", &LIBID_LINKBRIDGELib, "Linkbridge 1.0 Type Library", 1, 0, 0x409, &kCommClass, 1, &kICommDesc, 1};

namespace {

// Creates Comm objects on request. One static instance serves every client, so its reference
// counts are constants and nothing ever deletes it.
class CommFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static: its references do not keep the module loaded, LockServer does.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The non-throwing form turns a lack of memory for the object into an HRESULT instead of
        // an exception crossing the COM call.
        auto* comm = new (std::nothrow) Comm;
        if (!comm)
            return E_OUTOFMEMORY;
        const HRESULT hr = comm->QueryInterface(riid, ppv);
        // Comm starts with one reference, held by this function. A successful QueryInterface adds
        // the caller's, so the count goes 1, 2, 1; after a failed one it goes from 1 to 0 and the
        // object is gone.
        comm->Release();
        return hr;
    }
    // An unlock with no lock outstanding leaves the count at 0; a count of -1 would make
    // DllCanUnloadNow answer S_FALSE.
    HRESULT LockServer(int lock) override {
        if (lock)
            ++g_linkbridgeLocks;
        else if (g_linkbridgeLocks > 0)
            --g_linkbridgeLocks;
        return S_OK;
    }
};

CommFactory g_factory;

// The full path of this server file, as the registry must name it.
std::string ServerFile() {
    // Looking up the address of a function in this module yields the server's own file, not the
    // program that loaded it.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&ServerFile), &info) || !info.dli_fname)
        return {};
    char full[PATH_MAX];
    // The loader's name may be relative or a link, which would not hold from another working
    // directory; it is used as it stands only when it cannot be resolved.
    return ::realpath(info.dli_fname, full) ? std::string(full) : std::string(info.dli_fname);
}

const std::string kClassName = "Comm Class";

// Registration and removal both build the key here, so they work on the same tree.
std::string ClassKey() { return "CLSID\\" + GuidToText(CLSID_Comm); }

} // namespace

LINKBRIDGE_EXPORT HRESULT DllCanUnloadNow() {
    return g_linkbridgeObjects == 0 && g_linkbridgeLocks == 0 ? S_OK : S_FALSE;
}

LINKBRIDGE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (clsid != CLSID_Comm)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

LINKBRIDGE_EXPORT HRESULT DllRegisterServer() {
    const std::string path = ServerFile();
    // Without a path there is nothing to put under InprocServer32, so registration stops before
    // the registry is loaded.
    if (path.empty())
        return SELFREG_E_CLASS;
    ClassRegistry reg;
    if (!reg.Load())
        return SELFREG_E_CLASS;
    const std::string clsid = GuidToText(CLSID_Comm);
    reg.SetValue(kLinkbridgeProgId, "", kClassName);
    reg.SetValue(std::string(kLinkbridgeProgId) + "\\CLSID", "", clsid);
    reg.SetValue(kLinkbridgeVersionIndependentProgId, "", kClassName);
    reg.SetValue(std::string(kLinkbridgeVersionIndependentProgId) + "\\CLSID", "", clsid);
    // CurVer leads from the version-independent name to the versioned one, so both must change
    // together when the version does.
    reg.SetValue(std::string(kLinkbridgeVersionIndependentProgId) + "\\CurVer", "", kLinkbridgeProgId);
    const std::string key = ClassKey();
    reg.SetValue(key, "", kClassName);
    reg.SetValue(key + "\\ProgID", "", kLinkbridgeProgId);
    reg.SetValue(key + "\\VersionIndependentProgID", "", kLinkbridgeVersionIndependentProgId);
    reg.CreateKey(key + "\\Programmable");
    reg.SetValue(key + "\\InprocServer32", "", path);
    // Under the apartment model an object is called on the thread of its apartment; Comm keeps a
    // thread id to compare the caller with.
    reg.SetValue(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    reg.SetValue(key + "\\TypeLib", "", GuidToText(LIBID_LINKBRIDGELib));
    if (!reg.Save())
        return SELFREG_E_CLASS;
    // The type library comes after the class keys are saved, so a failure here leaves those keys
    // in place and is told apart by its own code.
    return SUCCEEDED(RegisterTypeLib(kLinkbridgeTypeLib, path)) ? S_OK : SELFREG_E_TYPELIB;
}

LINKBRIDGE_EXPORT HRESULT DllUnregisterServer() {
    ClassRegistry reg;
    if (!reg.Load())
        return SELFREG_E_CLASS;
    reg.DeleteTree(kLinkbridgeProgId);
    reg.DeleteTree(kLinkbridgeVersionIndependentProgId);
    reg.DeleteTree(ClassKey());
    if (!reg.Save())
        return SELFREG_E_CLASS;
    const HRESULT hr = UnRegisterTypeLib(kLinkbridgeTypeLib);
    // A type library that was not registered counts as removed, so unregistering twice still
    // succeeds.
    return SUCCEEDED(hr) || hr == TYPE_E_LIBNOTREGISTERED ? S_OK : SELFREG_E_TYPELIB;
}

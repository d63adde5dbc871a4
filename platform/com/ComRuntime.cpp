// Apartments, creation of in-process servers through the class registry, and unloading.
#include "ClassRegistry.h"
#include "ComBase.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <vector>

namespace {

using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();

// Finds, loads and unloads in-process COM servers, which are shared objects located through the
// class registry. CoCreateInstance asks CoGetClassObject for a factory; that turns the class
// identifier into a path, loads the file once and calls its entry point. Loaded servers stay in
// g_modules until CoFreeUnusedLibraries finds them ready to go, which is also tried when the last
// initialised thread leaves. A thread must call CoInitializeEx before it asks for class objects.
// RegisterServerFile works apart from that list, with a handle of its own.
struct Module {
    std::string path;
    void* handle;
    GetClassObjectFn getClassObject;
    CanUnloadFn canUnload;
};

std::mutex g_modulesLock;
std::vector<Module> g_modules;
int g_apartments = 0; // initialised threads, guarded by g_modulesLock

thread_local int t_initCount = 0;

constexpr const char* kSource = "Tremora component layer";

HRESULT LoadError(HRESULT hr, const std::string& text) { return SetComError(hr, IID_NULL, kSource, text); }

HRESULT ServerPath(REFCLSID clsid, std::string* path) {
    std::string damaged;
    const std::string key = "CLSID\\" + GuidToText(clsid) + "\\InprocServer32";
    // An entry with an empty path counts as unregistered. Text in damaged changes the answer to a
    // registry read error, so the caller does not take it for a class that was never registered.
    if (!ClassRegistry::Lookup(key, "", path, &damaged) || path->empty()) {
        if (!damaged.empty())
            return LoadError(REGDB_E_READREGDB, damaged);
        return LoadError(REGDB_E_CLASSNOTREG, "Class " + GuidToText(clsid) + " is not registered");
    }
    return S_OK;
}

// Loads (once) the server file and returns its class-object entry point.
HRESULT LoadServer(const std::string& path, GetClassObjectFn* fn) {
    // Held across the search, dlopen and push_back, so two threads asking for the same path cannot
    // both load and list it.
    std::lock_guard<std::mutex> lock(g_modulesLock);
    for (const Module& m : g_modules)
        if (m.path == path) {
            *fn = m.getClassObject;
            return S_OK;
        }
    // RTLD_NOW makes unresolved functions fail here and not in a later call; RTLD_LOCAL keeps the
    // equally named entry points of different servers apart.
    void* h = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        return LoadError(CO_E_DLLNOTFOUND, "Cannot load " + path + ": " + (why ? why : "unknown reason"));
    }
    auto get = reinterpret_cast<GetClassObjectFn>(::dlsym(h, "DllGetClassObject"));
    auto can = reinterpret_cast<CanUnloadFn>(::dlsym(h, "DllCanUnloadNow"));
    if (!get || !can) {
        ::dlclose(h);
        return LoadError(CO_E_ERRORINDLL, path + " is not an in-process server");
    }
    g_modules.push_back({path, h, get, can});
    *fn = get;
    return S_OK;
}

} // namespace

extern "C" HRESULT CoInitializeEx(void*, DWORD coinit) {
    // Only single-threaded apartments exist here: objects are called on their creating thread.
    if (!(coinit & COINIT_APARTMENTTHREADED))
        return RPC_E_CHANGED_MODE;
    // Repeated calls on a thread return S_FALSE but still count, so each needs its own
    // CoUninitialize. Only the first adds to g_apartments, which counts threads, not calls.
    if (t_initCount++ > 0)
        return S_FALSE;
    std::lock_guard<std::mutex> lock(g_modulesLock);
    ++g_apartments;
    return S_OK;
}

extern "C" void CoUninitialize() {
    // A surplus call is ignored. After two initialisations the first call takes the count from 2
    // to 1 and stops here; the second reaches 0 and goes on.
    if (t_initCount == 0 || --t_initCount > 0)
        return;
    bool last;
    {
        // The inner scope frees the lock before CoFreeUnusedLibraries takes it again; std::mutex
        // is not recursive, so keeping it would deadlock.
        std::lock_guard<std::mutex> lock(g_modulesLock);
        last = --g_apartments == 0;
    }
    if (last)
        CoFreeUnusedLibraries();
}

extern "C" HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid)
        return E_INVALIDARG;
    const std::string name = Utf16ToUtf8(progId);
    if (GuidFromText(name, clsid))
        return S_OK;
    std::string text, curVer, damaged;
    // A name whose own CLSID lookup fails is followed through CurVer to another name, one step
    // only.
    if (!ClassRegistry::Lookup(name + "\\CLSID", "", &text, &damaged) &&
        ClassRegistry::Lookup(name + "\\CurVer", "", &curVer))
        ClassRegistry::Lookup(curVer + "\\CLSID", "", &text);
    if (text.empty() || !GuidFromText(text, clsid)) {
        if (!damaged.empty())
            return LoadError(REGDB_E_READREGDB, damaged);
        return LoadError(CO_E_CLASSSTRING, "\"" + name + "\" is not a registered programmatic identifier");
    }
    return S_OK;
}

extern "C" HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (t_initCount == 0)
        return CO_E_NOTINITIALIZED;
    if (!(context & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG; // only in-process servers exist
    std::string path;
    HRESULT hr = ServerPath(clsid, &path);
    if (FAILED(hr))
        return hr;
    GetClassObjectFn get = nullptr;
    hr = LoadServer(path, &get);
    if (FAILED(hr))
        return hr;
    // g_modulesLock is already released here, so the server may itself ask for classes of other
    // servers.
    return get(clsid, riid, ppv);
}

extern "C" HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(outer, riid, ppv);
    // The factory was needed for this one call only and is released whether or not the object was
    // created.
    factory->Release();
    return hr;
}

HRESULT RegisterServerFile(const std::string& file, bool unregister, std::string* error) {
    auto fail = [&](HRESULT hr, const std::string& why) {
        if (error)
            *error = why;
        return hr;
    };
    // The server records the path it was loaded from, so load it by its full path.
    char full[PATH_MAX];
    if (!::realpath(file.c_str(), full))
        return fail(CO_E_DLLNOTFOUND, "cannot find " + file);
    void* h = ::dlopen(full, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        return fail(CO_E_DLLNOTFOUND, std::string("cannot load ") + full + ": " + (why ? why : "unknown reason"));
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(h, entry));
    if (!fn) {
        ::dlclose(h);
        return fail(CO_E_ERRORINDLL, std::string(full) + " has no entry point " + entry);
    }
    // The entry point lives in the loaded file, so the call must end before dlclose.
    const HRESULT hr = fn();
    ::dlclose(h);
    if (FAILED(hr))
        return fail(hr, std::string(entry) + " in " + full + " failed; registry " + ClassRegistry::DefaultPath());
    return S_OK;
}

extern "C" void CoFreeUnusedLibraries() {
    std::lock_guard<std::mutex> lock(g_modulesLock);
    for (auto it = g_modules.begin(); it != g_modules.end();) {
        // Asked under g_modulesLock, so the server's answer must not call back into functions that
        // take this lock. Any result but S_OK keeps the module loaded.
        if (it->canUnload() == S_OK) {
            ::dlclose(it->handle);
            it = g_modules.erase(it);
        } else {
            ++it;
        }
    }
}

// Registers or unregisters an in-process server file in the per-user class registry:
//   tremora-regsvr [-u] <server file>
#include "ClassRegistry.h"
#include "ComBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

int main(int argc, char** argv) {
    bool unregister = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-u") || !std::strcmp(argv[i], "--unregister"))
            unregister = true;
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            file = nullptr, argc = 0;
    }
    if (!file) {
        std::fprintf(stderr, "usage: tremora-regsvr [-u] <server file>\n");
        return 2;
    }
    // The server records the path it was loaded from, so load it by its full path.
    char full[PATH_MAX];
    if (!::realpath(file, full)) {
        std::fprintf(stderr, "tremora-regsvr: cannot find %s\n", file);
        return 1;
    }
    void* h = ::dlopen(full, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "tremora-regsvr: cannot load %s: %s\n", full, ::dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<HRESULT (*)()>(::dlsym(h, entry));
    if (!fn) {
        std::fprintf(stderr, "tremora-regsvr: %s has no entry point %s\n", full, entry);
        ::dlclose(h);
        return 1;
    }
    const HRESULT hr = fn();
    ::dlclose(h);
    if (FAILED(hr)) {
        std::fprintf(stderr, "tremora-regsvr: %s in %s failed (0x%08X); registry %s\n", entry, full,
                     static_cast<unsigned>(hr), ClassRegistry::DefaultPath().c_str());
        return 1;
    }
    std::printf("%s in %s succeeded (registry %s).\n", entry, full, ClassRegistry::DefaultPath().c_str());
    return 0;
}

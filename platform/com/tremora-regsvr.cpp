// Registers or unregisters an in-process server file in a class registry:
//   tremora-regsvr [-u] [--data-dir DIR] [--server-path PATH] <server file>
// Without --data-dir the user's registry is written. --data-dir DIR writes
// DIR/Tremora/classes.reg instead: with DIR one of $XDG_DATA_DIRS (e.g. /usr/share) the class
// is registered for every user of the machine. --server-path names the file as it will be
// found at run time when that differs from where it is now (a staged install).
#include "ClassRegistry.h"
#include "ComBase.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-regsvr [-u] [--data-dir DIR] [--server-path PATH] <server file>\n");
    return 2;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Every registry value naming the loaded file (or its folder) is made to name the run-time one.
bool RenameServer(const std::string& from, const std::string& to, std::string* error) {
    ClassRegistry reg;
    if (!reg.Load(error))
        return false;
    for (const auto& key : reg.Keys())
        for (const auto& [name, value] : key.values)
            if (value == from)
                reg.SetValue(key.path, name, to);
            else if (!Folder(from).empty() && value == Folder(from))
                reg.SetValue(key.path, name, Folder(to));
    return reg.Save(error);
}
} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* file = nullptr;
    const char* dataDir = nullptr;
    const char* serverPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-u") || !std::strcmp(argv[i], "--unregister"))
            unregister = true;
        else if (!std::strcmp(argv[i], "--data-dir") && i + 1 < argc)
            dataDir = argv[++i];
        else if (!std::strcmp(argv[i], "--server-path") && i + 1 < argc)
            serverPath = argv[++i];
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            return Usage();
    }
    if (!file)
        return Usage();
    if (dataDir) {
        if (dataDir[0] != '/') {
            std::fprintf(stderr, "tremora-regsvr: --data-dir needs an absolute folder\n");
            return 2;
        }
        ::setenv("XDG_DATA_HOME", dataDir, 1); // the registry that registration writes
    }
    std::string error;
    if (FAILED(RegisterServerFile(file, unregister, &error))) {
        std::fprintf(stderr, "tremora-regsvr: %s\n", error.c_str());
        return 1;
    }
    if (serverPath && !unregister) {
        char full[PATH_MAX];
        if (!::realpath(file, full) || !RenameServer(full, serverPath, &error)) {
            std::fprintf(stderr, "tremora-regsvr: %s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%s in %s succeeded (registry %s).\n",
                unregister ? "DllUnregisterServer" : "DllRegisterServer", file,
                ClassRegistry::DefaultPath().c_str());
    return 0;
}

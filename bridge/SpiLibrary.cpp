/*
 * Loads the converter library at run time and resolves its functions into public pointers. Load
 * must succeed before calls go through them. The handle is kept only when every function was
 * found, so IsLoaded means a full set.
 */
#include "SpiLibrary.h"

#include <dlfcn.h>

SpiLibrary::~SpiLibrary() {
    if (m_handle)
        ::dlclose(m_handle);
}

bool SpiLibrary::Load(std::string* error) {
    if (m_handle)
        return true;
    // RTLD_NOW makes unresolved symbols fail here, with a message, instead of at a later call.
    void* h = ::dlopen(kFileName, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = ::dlerror();
        *error = std::string("Cannot load the SPI converter library ") + kFileName + ": " + (why ? why : "");
        return false;
    }
    bool ok = true;
    // Each symbol is cast to the type its pointer has from the library's header; one missing name
    // is enough to clear ok.
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(h, name));
        ok = ok && fn;
    };
    bind(GetNumDevices, "SPI_GetNumDevices");
    bind(GetDeviceNameLocID, "SPI_GetDeviceNameLocID");
    bind(OpenEx, "SPI_OpenEx");
    bind(Close, "SPI_Close");
    bind(InitDevice, "SPI_InitDevice");
    bind(GetClock, "SPI_GetClock");
    bind(Write, "SPI_Write");
    bind(Read, "SPI_Read");
    bind(GetErrorCodeString, "SPI_GetErrorCodeString");
    if (!ok) {
        ::dlclose(h);
        *error = std::string("The SPI converter library ") + kFileName + " lacks an entry point";
        return false;
    }
    m_handle = h;
    return true;
}

std::string SpiLibrary::ErrorText(FTC_STATUS status) const {
    char text[100] = "";
    // Before a load the pointer is null, and the status number stands in for the text.
    if (!GetErrorCodeString || GetErrorCodeString("EN", status, text, sizeof text) != FTC_SUCCESS)
        return "SPI converter library status " + std::to_string(status);
    text[sizeof text - 1] = '\0';
    return text;
}

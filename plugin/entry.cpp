// The library's one exported function.
#include <cstdint>

#include "plugin/session_interface.h"

#ifdef _WIN32
#include <windows.h>
#define VMTX_EXPORT extern "C" __declspec(dllexport)
#else
#define VMTX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The host is a C caller: nothing may unwind into it. Whatever escapes an
// operation ends here as that operation's failure.
VMTX_EXPORT int32_t SessionInterface(int32_t selector, void* object) {
    try {
        static vspl::SessionNativeInterface plugIn;
        return plugIn.Dispatch(selector, object);
    } catch (...) {
        if (selector == 4) return vspl::kImportFailed;
        if (selector == 5) return vspl::kExportFailed;
        return vspl::kNotProvided;
    }
}

#ifdef _WIN32
namespace {
HMODULE moduleHandle = nullptr;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) moduleHandle = instance;
    if (reason == DLL_PROCESS_DETACH) moduleHandle = nullptr;
    return TRUE;
}
#endif

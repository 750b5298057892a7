/*
 * Loads the built plug-in from the build's binary folder and looks up its SessionInterface entry
 * point, which Call then uses. The constructor throws when either step fails, so a constructed
 * object holds a usable entry. The destructor unloads the library, after which that pointer is
 * dead.
 */
#include "tests/support/plugin_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <stdexcept>

namespace vspl::test {

std::string PlugInLibrary::Path() { return std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl"; }

#ifdef _WIN32
PlugInLibrary::PlugInLibrary() : handle_(LoadLibraryW(std::filesystem::path(Path()).c_str())) {
    if (!handle_) throw std::runtime_error("cannot load " + Path() + " (Windows error " + std::to_string(GetLastError()) + ")");
    // Through void(*)(), which converts to any function type without a warning.
    const auto symbol = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle_), "SessionInterface"));
    entry_ = reinterpret_cast<int32_t (*)(int32_t, void*)>(symbol);
    if (!entry_) throw std::runtime_error("SessionInterface not found");
}

PlugInLibrary::~PlugInLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }
#else
// RTLD_NOW resolves every symbol at load time, so an unresolved function fails here rather than at
// its first call.
PlugInLibrary::PlugInLibrary() : handle_(dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    entry_ = reinterpret_cast<int32_t (*)(int32_t, void*)>(dlsym(handle_, "SessionInterface"));
    if (!entry_) throw std::runtime_error("SessionInterface not found");
}

PlugInLibrary::~PlugInLibrary() { dlclose(handle_); }
#endif

}  // namespace vspl::test

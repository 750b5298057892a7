/*
 * Loads the plugin module at run time and turns its single exported function, SessionInterface,
 * into typed calls. Load either returns an object that owns the module handle or sets the error
 * and returns null, and the destructor gives the handle back. In between, each method passes a
 * selector from 0 to 5 and at most one interface pointer through that function, and hands back its
 * result code unchanged. DefaultPluginPath and DescribeResult serve callers before and after those
 * calls.
 */
#include "tools/plugin_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <system_error>

#include "host/plugin_host.h"
#include "host/session.h"
#include "tools/utf8_path.h"

namespace vspl::tool {

#ifdef _WIN32
std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // A full path, so that LoadLibrary does not search the DLL path for a bare name.
    std::error_code ignored;
    const std::filesystem::path file = std::filesystem::absolute(Utf8Path(path), ignored);
    HMODULE module = LoadLibraryW(file.c_str());
    if (!module) {
        error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    // Through void(*)(), which converts to any function type without a warning.
    const auto symbol = reinterpret_cast<void (*)()>(GetProcAddress(module, "SessionInterface"));
    if (!symbol) {
        error = path + " has no SessionInterface";
        // No PluginLibrary owns the module yet, so its destructor cannot release it.
        FreeLibrary(module);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(module, reinterpret_cast<Entry>(symbol)));
}

PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }
#else
std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // A bare name would make dlopen search the library path instead of the file system.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved symbol fail here, with a message, and not in the middle of a
    // later call. RTLD_LOCAL keeps the plugin's symbols from satisfying those of libraries loaded
    // afterwards.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Read once into a variable, since dlerror clears its message and a second call would
        // return null.
        const char* reason = dlerror();
        error = reason ? reason : "cannot load " + path;
        return nullptr;
    }
    void* symbol = dlsym(handle, "SessionInterface");
    if (!symbol) {
        error = path + " has no SessionInterface";
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(new PluginLibrary(handle, reinterpret_cast<Entry>(symbol)));
}

// The code may be unmapped here, so nothing that lives in the plugin may be used once this object
// is gone.
PluginLibrary::~PluginLibrary() { dlclose(handle_); }
#endif

// Each interface pointer travels as exactly its own type, as a host passes it.
int32_t PluginLibrary::Register(HostRegistrar& registrar) { return entry_(0, static_cast<HostRegistrar*>(&registrar)); }
int32_t PluginLibrary::Reserved() { return entry_(1, nullptr); }
int32_t PluginLibrary::Shutdown() { return entry_(2, nullptr); }
int32_t PluginLibrary::SetFilePath(HostPathSource& path) { return entry_(3, static_cast<HostPathSource*>(&path)); }
int32_t PluginLibrary::Import(HostSession& session) { return entry_(4, static_cast<HostSession*>(&session)); }
int32_t PluginLibrary::Export(HostSessionSource& session) {
    return entry_(5, static_cast<HostSessionSource*>(&session));
}

std::string DescribeResult(int32_t code) {
    switch (code) {
        case 0: return "ok";
        case -2: return "bad selector";
        case -3: return "not provided";
        case -4: return "import failed";
        case -6: return "no object";
        case -10: return "export failed";
        default: return "unknown result";
    }
}

std::string DefaultPluginPath() {
#ifdef _WIN32
    std::wstring executable(32768, L'\0');  // the longest path Windows allows
    const DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
    // The call returns 0 on failure and the full buffer size when the path was cut off. Either way
    // the bare name is returned, which Load takes from the current folder.
    if (length == 0 || length == executable.size()) return "VmtxNative.vspl";
    // Drops the unused null characters, which would otherwise stay part of the path. For
    // "C:\T\vmtx.exe" the length is 13 and the result "C:\T\VmtxNative.vspl".
    executable.resize(length);
    return Utf8Name(std::filesystem::path(executable).parent_path() / L"VmtxNative.vspl");
#else
    std::error_code error;
    // On Linux this link names the running executable, so the plugin is found beside it whatever
    // the current folder. Where the link cannot be read, the bare name is used.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "VmtxNative.vspl";
    return (executable.parent_path() / "VmtxNative.vspl").string();
#endif
}

}  // namespace vspl::tool

#include "tools/plugin_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "host/plugin_host.h"
#include "host/session.h"

namespace vspl::tool {

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // A bare name would make dlopen search the library path instead of the file system.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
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

PluginLibrary::~PluginLibrary() { dlclose(handle_); }

// Each interface pointer travels as exactly its own type, as a host passes it.
int32_t PluginLibrary::Register(HostRegistrar& registrar) { return entry_(0, static_cast<HostRegistrar*>(&registrar)); }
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
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "VmtxNative.vspl";
    return (executable.parent_path() / "VmtxNative.vspl").string();
}

}  // namespace vspl::tool

// The session plug-in loaded from its shared library, and the host's side of
// its selector protocol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/fwd.h"

namespace vspl::tool {

// Result codes of SessionInterface.
inline constexpr int32_t kOk = 0;

class PluginLibrary {
public:
    // Loads the library and resolves SessionInterface; null with `error` set
    // when either fails.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Each answers the plug-in's result code.
    int32_t Register(HostRegistrar& registrar);  // selector 0
    int32_t Reserved();                          // selector 1: drops what the plug-in held since the last call
    int32_t Shutdown();                          // selector 2
    int32_t SetFilePath(HostPathSource& path);   // selector 3
    int32_t Import(HostSession& session);        // selector 4
    int32_t Export(HostSessionSource& session);  // selector 5

private:
    using Entry = int32_t (*)(int32_t selector, void* object);

    PluginLibrary(void* handle, Entry entry) : handle_(handle), entry_(entry) {}

    void* handle_;
    Entry entry_;
};

// What a result code means, for messages: "import failed" and so on.
std::string DescribeResult(int32_t code);

// The plug-in beside the running executable.
std::string DefaultPluginPath();

}  // namespace vspl::tool

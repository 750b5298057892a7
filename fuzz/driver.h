// The plug-in linked into a fuzzer and driven through SessionInterface as
// the host drives it, over scratch files in one folder of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostsim/plugin_host.h"
#include "hostsim/session.h"

namespace vspl::fuzz {

class Driver {
public:
    Driver();  // registers the plug-in; aborts when it refuses
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Writes the bytes to a scratch document and imports it; answers the
    // result code.
    int32_t Import(sim::Session& session, const uint8_t* data, size_t size);
    int32_t ImportFile(sim::Session& session, const std::string& path);
    // Exports into the scratch file `name`; answers the result code.
    int32_t Export(sim::Session& session, const std::string& name);
    std::string Path(const std::string& name) const;

    // Aborts, listing them, when the session or the registrar is left
    // holding references (each operation checks its path source).
    void CheckBalanced(const sim::Session& session, const char* what);

private:
    int32_t Run(int32_t selector, void* object, const std::string& path);

    std::string folder_;
    sim::Registrar registrar_;
};

[[noreturn]] void Fail(const std::string& message);  // prints and aborts

}  // namespace vspl::fuzz

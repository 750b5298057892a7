// Stand-ins for what the host hands the plug-in outside a session: the
// registrar at start-up and the path source.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/plugin_host.h"
#include "hostsim/counted.h"
#include "hostsim/string_pool.h"

namespace vspl::sim {

struct RegisteredFormat {
    std::u16string name;
    std::vector<std::u16string> extensions;
};

// Keeps what the plug-in registered and journals each call in `calls`.
class Registrar final : public HostRegistrar, public Counted {
public:
    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }
    void SetInterfaceVersion(int32_t major, int32_t minor) override;
    void RegisterPlugIn(const char* classId, const char16_t* displayName) override;
    void AddImportFormat(const char16_t* formatName, const char16_t* const* extensions, int32_t count) override;
    void AddExportFormat(const char16_t* formatName, const char16_t* const* extensions, int32_t count) override;

    std::vector<std::string> Leaks() const;  // empty when the count is at its baseline

    std::vector<std::string> calls;
    std::vector<std::pair<int32_t, int32_t>> interfaceVersions;
    std::string classId;
    std::u16string displayName;
    std::vector<RegisteredFormat> importFormats;
    std::vector<RegisteredFormat> exportFormats;
};

// Answers GetPath with `path` (or null when `refuseGetPath`); journals its calls
// and those on the strings it hands out in `calls`.
class PathSource final : public HostPathSource, public Counted {
public:
    explicit PathSource(std::u16string path = {});

    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }
    HostString* GetPath() override;

    std::vector<std::string> Leaks() const;  // its own count and its strings'

    std::u16string path;
    bool refuseGetPath = false;
    std::vector<std::string> calls;

private:
    StringPool strings_;
};

}  // namespace vspl::sim

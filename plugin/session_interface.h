// The plug-in object behind the exported entry point: the selector protocol,
// registration, and the serializer's lifetime.
#pragma once

#include <cstdint>
#include <memory>

#include "host/fwd.h"
#include "host/host_ptr.h"
#include "xml/values.h"

namespace vspl {

class Serializer;

// Result codes returned to the host.
enum ResultCode : int32_t {
    kSuccess = 0,
    kUnknownSelector = -2,
    kNotProvided = -3,
    kImportFailed = -4,
    kMissingObject = -6,
    kExportFailed = -10,
};

class SessionInterface {
public:
    SessionInterface() = default;
    virtual ~SessionInterface() = default;
    SessionInterface(const SessionInterface&) = delete;
    SessionInterface& operator=(const SessionInterface&) = delete;

    virtual int32_t Register(HostRegistrar& registrar);
    virtual int32_t Reserved();
    virtual int32_t Shutdown();
    virtual int32_t SetFilePath(HostPathSource& pathSource);
    virtual int32_t Import(HostSession& session);
    virtual int32_t Export(HostSessionSource& source);

    // Drops the reference held since the last export, then runs the selector.
    int32_t Dispatch(int32_t selector, void* object);

private:
    // Kept alive from an export until the next call of any selector.
    HostPtr<HostObject> held_;
};

class SessionNativeInterface : public SessionInterface {
public:
    SessionNativeInterface();
    ~SessionNativeInterface() override;

    int32_t Register(HostRegistrar& registrar) override;
    int32_t Shutdown() override;
    int32_t SetFilePath(HostPathSource& pathSource) override;
    int32_t Import(HostSession& session) override;
    int32_t Export(HostSessionSource& source) override;

private:
    String filePath_;
    std::unique_ptr<Serializer> serializer_;
};

}  // namespace vspl

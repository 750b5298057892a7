// Media files that clips refer to by id.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostMediaFile : public HostObject {
public:
    virtual void SetPath(const char16_t* path) = 0;
    virtual void SetRecoveryId(const char16_t* id) = 0;
    virtual void SetMediaHandler(const char16_t* handlerId) = 0;
    virtual void SetImporterPrivateSettings(const char16_t* settings) = 0;

protected:
    ~HostMediaFile() = default;
};

class HostMediaFileSource : public HostObject {
public:
    virtual uint32_t GetID() = 0;
    virtual HostString* GetPath() = 0;  // may be null
    virtual HostString* GetRecoveryId() = 0;  // never null
    virtual HostString* GetMediaHandler() = 0;  // never null
    virtual HostString* GetImporterPrivateSettings() = 0;  // may be null

protected:
    ~HostMediaFileSource() = default;
};

}  // namespace vspl

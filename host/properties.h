// The session's free-form key/value properties.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostProperties : public HostObject {
public:
    virtual void SetProperty(const char16_t* key, const char16_t* value) = 0;

protected:
    ~HostProperties() = default;
};

class HostPropertiesSource : public HostObject {
public:
    virtual uint32_t GetCount() = 0;
    virtual HostString* GetKey(uint32_t index) = 0;  // never null
    virtual HostString* GetValue(const char16_t* key) = 0;  // may be null

protected:
    ~HostPropertiesSource() = default;
};

}  // namespace vspl

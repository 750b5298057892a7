// The string object that export-side getters return.
#pragma once

#include "host/host_ptr.h"

namespace vspl {

class HostString : public HostObject {
public:
    virtual void Reserved() = 0;  // never called
    virtual uint32_t GetLength() = 0;  // UTF-16 units; 0 when empty
    // NUL-terminated; valid while a reference to this object is held. May be null.
    virtual const char16_t* GetChars() = 0;

protected:
    ~HostString() = default;
};

}  // namespace vspl

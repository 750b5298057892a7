// Performs one import (Read) or one export (Write) at a time.
#pragma once

#include <memory>

#include "host/fwd.h"
#include "host/host_ptr.h"
#include "xml/values.h"

namespace vspl {

class Serializer {
public:
    Serializer();
    virtual ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // Rebuilds the session of the file at `path` in the host session. What
    // was applied before a failure stays applied.
    bool Read(const String& path, HostPtr<HostSession> session);
    // Writes the host's session to `path`; on failure nothing is saved.
    bool Write(const String& path, HostPtr<HostSessionSource> source);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vspl

// What the host hands the plug-in outside a session: the registrar at
// start-up, the path source, and the message sink of a session.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostRegistrar : public HostObject {
public:
    virtual void SetInterfaceVersion(int32_t major, int32_t minor) = 0;
    virtual void RegisterPlugIn(const char* classId, const char16_t* displayName) = 0;
    // extensions: `count` NUL-terminated extensions without a leading dot.
    virtual void AddImportFormat(const char16_t* formatName, const char16_t* const* extensions,
                                 int32_t count) = 0;
    virtual void AddExportFormat(const char16_t* formatName, const char16_t* const* extensions,
                                 int32_t count) = 0;

protected:
    ~HostRegistrar() = default;
};

class HostPathSource : public HostObject {
public:
    virtual HostString* GetPath() = 0;  // full path of the session file; borrowed

protected:
    ~HostPathSource() = default;
};

class HostMessageSink : public HostObject {
public:
    virtual void AddMessage(const char16_t* text) = 0;  // text valid during the call only

protected:
    ~HostMessageSink() = default;
};

}  // namespace vspl

// Runs the serializer against an in-memory session, as the plug-in does for
// the host: a document imported from a scratch file, a session exported to one.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/session.h"
#include "hostsim/session.h"
#include "serializer/serializer.h"
#include "tests/support/files.h"

namespace vspl::test {

class Harness {
public:
    // Writes `document` to a scratch file and imports it into `session`.
    bool Import(sim::Session& session, const std::string& document, const std::string& name = "session.vmtx");
    bool ImportFile(sim::Session& session, const std::string& path);
    // The exported document's bytes, or nothing when the export failed.
    std::optional<std::string> Export(sim::Session& session, const std::string& name = "export.vmtx");
    // The calls an export of `session` makes on the interfaces whose lines
    // start with one of `prefixes` ("HostTrackSource.", "HostString."), in
    // order: the export-side journal, for comparing with the writers' order.
    std::vector<std::string> ExportCalls(sim::Session& session, std::initializer_list<std::string_view> prefixes);

    ScratchFolder folder;
    Serializer serializer;
};

// `body` inside `<vmtx><session>...</session></vmtx>`.
std::string InSession(const std::string& body);

// The journal lines of the session that start with `prefix` (an interface
// name with its dot, say "HostTrack."), in order.
std::vector<std::string> CallsTo(const sim::Session& session, const std::string& prefix);

}  // namespace vspl::test

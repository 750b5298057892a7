// An export, an import of it into a new session, and a second export: what
// the round-trip tests of the session areas compare.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tests/support/document.h"
#include "tests/support/harness.h"

namespace vspl::test {

struct RoundTrip {
    std::optional<std::string> first;   // the original's document
    std::optional<std::string> second;  // the copy's document
    bool imported = false;
    std::string copyDump;
    std::vector<std::string> leaks;  // references either session was left with
};

// Gives an otherwise empty session the values that every import sets for the
// parts a test leaves alone: the format description built from the written
// application version, the stereo layout that a layout code 0 is written as,
// and the property holder the `properties` element always takes.
inline void PrepareForRoundTrip(sim::Session& session) {
    session.formatDescription = sim::ImportedFormatDescription();
    session.channelType = 2;
    session.EnsureProperties();
}

inline RoundTrip ExportImportExport(sim::Session& original) {
    Harness harness;
    RoundTrip trip;
    trip.first = harness.Export(original, "first.vmtx");
    if (!trip.first) return trip;
    sim::Session copy;
    trip.imported = harness.Import(copy, *trip.first, "copy.vmtx");
    trip.copyDump = copy.Dump();
    trip.second = harness.Export(copy, "second.vmtx");
    trip.leaks = original.Leaks();
    for (std::string& leak : copy.Leaks()) trip.leaks.push_back("copy: " + leak);
    return trip;
}


}  // namespace vspl::test

// The short human-readable summary of an imported session that `vmtx info` prints.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tools/session_json.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

// Which clips use each media file ("track 3 clip 7", "video track 1 clip 2"),
// and the clips whose file id names no media file ("... (file 9)").
struct MediaUses {
    std::map<int32_t, std::vector<std::string>> clipsOfFile;
    std::vector<std::string> dangling;
};
MediaUses FindMediaUses(const sim::Session& session);

void PrintSummary(const sim::Session& session, std::ostream& out);

// The same summary as JSON, for `vmtx info --json`.
Json SummaryJson(const sim::Session& session);

}  // namespace vspl::tool

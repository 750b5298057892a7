// The short human-readable summary of an imported session that `vmtx info` prints.
#pragma once

#include <ostream>

#include "tools/session_json.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

void PrintSummary(const sim::Session& session, std::ostream& out);

// The same summary as JSON, for `vmtx info --json`.
Json SummaryJson(const sim::Session& session);

}  // namespace vspl::tool

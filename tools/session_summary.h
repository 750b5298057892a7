// The short human-readable summary of an imported session that `vmtx info` prints.
#pragma once

#include <ostream>

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

void PrintSummary(const sim::Session& session, std::ostream& out);

}  // namespace vspl::tool

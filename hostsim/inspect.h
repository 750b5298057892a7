// Walks over the store for Session::Dump and Session::Leaks (inside hostsim only).
#pragma once

#include <string>
#include <vector>

#include "hostsim/counted.h"

namespace vspl::sim {

class Session;

// Adds "label: N references, baseline B" when the count is off its baseline.
void AppendLeak(const std::string& label, const Counted& object, std::vector<std::string>& leaks);

// The leaks of every stored object under the session (not the session itself).
void AppendObjectLeaks(const Session& session, std::vector<std::string>& leaks);

}  // namespace vspl::sim

// The differences between two sessions, in the session's own terms.
#pragma once

#include <string>
#include <vector>

#include "tools/session_json.h"

namespace vspl::tool {

// Each difference between two SessionJson trees, one a line, in the order of
// `before`'s objects (added ones last in each list):
//   track 3 "Drums" / clip 7 / fadeIn startPoint: 480 -> 960
//   track 3 "Drums" / clip 9 "Snare": added
// Objects in the lists of ids (files, tracks, clips, ports, slots, ...) are
// matched by their id, so a change of order alone shows only in the fields
// that record it. Empty when the sessions hold the same values.
std::vector<std::string> SessionDifferences(const Json& before, const Json& after);

}  // namespace vspl::tool

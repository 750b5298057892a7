// The differences between two sessions, in the session's own terms.
#pragma once

#include <string>
#include <vector>

#include "tools/session_json.h"

namespace vspl::tool {

// Each difference between two SessionJson trees, in the order of
// `before`'s objects (added ones last in each list):
//   track 3 "Drums" / clip 7 / fadeIn startPoint: 480 -> 960
//   track 3 "Drums" / clip 9 "Snare": added
// Objects in the lists of ids (files, tracks, clips, ports, slots, ...) are
// matched by their id, so a change of order alone shows only in the fields
// that record it. Empty when the sessions hold the same values.
struct Difference {
    enum class Kind { Changed, Added, Removed };
    std::string where;  // track 3 "Drums" / clip 7 / fadeIn startPoint
    Kind kind = Kind::Changed;
    Json before;  // null for an added object
    Json after;   // null for a removed object
};
std::vector<Difference> SessionDifferences(const Json& before, const Json& after);

// One difference as a line: "WHERE: BEFORE -> AFTER", "WHERE: added".
std::string DifferenceText(const Difference& difference);

// The differences as a JSON array of {"where", "change", "before", "after"}
// (change: "changed", "added" or "removed"; an added or removed object
// in full).
Json DifferencesJson(const std::vector<Difference>& differences);

}  // namespace vspl::tool

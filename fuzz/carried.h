// What the round-trip fuzzer compares: two sessions' dumps, up to what a
// session document cannot carry.
#pragma once

#include <string>

#include "hostsim/session.h"

namespace vspl::fuzz {

// Gives an imported session what an import of its own export would give it
// where the document does not carry the host's values: the property holder,
// the stereo layout of layout 0 (the session's and each track's), no video
// format that is incomplete, no edit parameter without a slot, no send list
// without a slot, no empty clip properties, clip channel maps without gaps,
// one track output, no keyframe list without keyframes or splines, slot
// components unpowered.
void AsWritten(sim::Session& session);

// Empty when the dumps agree on everything a document carries; else the
// first differing line of each. Each fractional number is compared as it
// reads back from the form its field is written in (single precision to
// seven significant digits, double precision to sixteen), the format
// description not at all (an export writes the running application's
// version), and an editor rectangle without an area (not written) as the
// empty one.
std::string CarriedDifference(const std::string& before, const std::string& after);

std::string ReadFile(const std::string& path);

}  // namespace vspl::fuzz

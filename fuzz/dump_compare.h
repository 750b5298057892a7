// What the round-trip fuzzer compares: two sessions' dumps, up to what a
// session document cannot carry.
#pragma once

#include <string>

namespace vspl::fuzz {

// Empty when the dumps agree on everything a document carries; else the
// first differing line of each.
std::string CarriedDifference(const std::string& before, const std::string& after);

std::string ReadFile(const std::string& path);

}  // namespace vspl::fuzz

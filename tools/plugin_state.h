// Plug-in state files: a component's preset chunk wrapped as the file a
// plug-in format keeps presets in, and unwrapped again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vspl::tool {

// A VST3 preset (.vstpreset) holding `chunk` as the component state, for
// the class id made of the hex digits of `classId` (padded to 32).
std::string WrapVst3Preset(const std::vector<uint8_t>& chunk, const std::string& classId);
// A VST2 opaque-chunk program (.fxp) for the plug-in `uniqueId`.
std::string WrapFxp(const std::vector<uint8_t>& chunk, int32_t uniqueId);

// The chunk inside a .vstpreset or .fxp/.fxb file, or the bytes themselves
// when they are neither.
std::vector<uint8_t> UnwrapState(const std::string& file);

}  // namespace vspl::tool

// The channel layout words of the session header and of a track's audio
// parameters: "mono" 1, "stereo" 2, "fivePointOne" 6.
#pragma once

#include <cstdint>

#include "xml/values.h"

namespace vspl {

// False, leaving `code` alone, for any other word (compared exactly).
bool ReadChannelLayout(const String& word, uint32_t& code);
// "stereo" for every code but 1 and 6.
const char16_t* ChannelLayoutWord(uint32_t code);

}  // namespace vspl

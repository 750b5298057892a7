// Media-handler translations of the host's core library.
#pragma once

#include <string>

namespace velcore::utility {

// Between a media-handler id and its human-readable name; false when the
// text is not known.
bool TranslateToHumanReadableMediaHandler(const std::u16string& handlerId, std::u16string& name);
bool TranslateFromHumanReadableMediaHandler(const std::u16string& name, std::u16string& handlerId);

}  // namespace velcore::utility

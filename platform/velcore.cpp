// Stand-in for the host's core library: media-handler ids and their names.
#include "host/velcore.h"

#include <iterator>

namespace velcore::utility {
namespace {

struct MediaHandler {
    const char16_t* id;
    const char16_t* name;
};

// Both lookups below scan this table from the top and stop at the first match, so an id or a name
// entered twice would only ever resolve to its earlier row.
constexpr MediaHandler kHandlers[] = {
    {u"VEL.WAV", u"Waveform Audio"},
    {u"VEL.AIFF", u"Audio Interchange File"},
    {u"VEL.MP3", u"MPEG Layer 3 Audio"},
    {u"VEL.FLAC", u"Free Lossless Audio"},
    {u"VEL.MOV", u"QuickTime Movie"},
};

}  // namespace

// Matches the whole id exactly, case included: "VEL.WAV" gives "Waveform Audio", while "vel.wav"
// returns false and leaves name as it was.
bool TranslateToHumanReadableMediaHandler(const std::u16string& handlerId, std::u16string& name) {
    for (const MediaHandler& handler : kHandlers) {
        if (handlerId == handler.id) {
            name = handler.name;
            return true;
        }
    }
    return false;
}

bool TranslateFromHumanReadableMediaHandler(const std::u16string& name, std::u16string& handlerId) {
    for (const MediaHandler& handler : kHandlers) {
        if (name == handler.name) {
            handlerId = handler.id;
            return true;
        }
    }
    return false;
}

}  // namespace velcore::utility

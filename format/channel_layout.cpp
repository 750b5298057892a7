/*
 * Maps layout words to codes through a table when reading and through a chain of conditions when
 * writing, so a new layout needs an entry in both places.
 */
#include "format/channel_layout.h"

namespace vspl {
namespace {

struct ChannelLayout {
    const char16_t* word;
    uint32_t code;
};

constexpr ChannelLayout kChannelLayouts[] = {{u"mono", 1}, {u"stereo", 2}, {u"fivePointOne", 6}};

}  // namespace

bool ReadChannelLayout(const String& word, uint32_t& code) {
    for (const ChannelLayout& layout : kChannelLayouts) {
        if (word == layout.word) {
            code = layout.code;
            return true;
        }
    }
    return false;
}

const char16_t* ChannelLayoutWord(uint32_t code) {
    return code == 1 ? u"mono" : code == 6 ? u"fivePointOne" : u"stereo";
}

}  // namespace vspl

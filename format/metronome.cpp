/*
 * Translates the metronome's enabled flag, sound set and beat pattern between XML attributes and
 * the host's numeric codes. Two name tables hold the mapping: a name's position is its host code,
 * so reading searches a table and writing indexes it. Reading gathers the attributes into locals
 * before handing them to the session's metronome; writing puts the settings on one element and
 * nests the metronome's track inside it.
 */
#include "format/metronome.h"

#include <iterator>
#include <vector>

#include "format/tracks.h"
#include "host/metronome.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

// By host code.
constexpr const char16_t* kSoundSets[] = {u"african1", u"african2", u"beeps",  u"cymbals", u"kit",
                                          u"latin1",   u"latin2",   u"latin3", u"sticks",  u"tabla"};
// A position in the table above, here `sticks`; inserting a name before it would shift the
// default.
constexpr int32_t kDefaultSoundSet = 8;
constexpr const char16_t* kBeats[] = {u"none", u"downBeat", u"upBeat", u"subdivision"};

// Leaves `code` untouched when no name matches, so an unknown sound set keeps the caller's
// default.
template <size_t N>
bool FindCode(const String& name, const char16_t* const (&names)[N], int32_t& code) {
    for (size_t index = 0; index < N; ++index) {
        if (name == names[index]) {
            code = static_cast<int32_t>(index);
            return true;
        }
    }
    return false;
}

// Beat names separated by spaces; empty and unknown tokens are passed over.
std::vector<int32_t> ReadPattern(const String& text) {
    std::vector<int32_t> beats;
    size_t start = 0;
    // The bound includes the size itself, so a trailing space yields one last empty token that
    // matches no beat. "downBeat upBeat " is cut at 0, 9 and 16, giving codes 1 and 2, and the
    // loop ends with start at 17.
    while (start <= text.size()) {
        size_t end = text.find(u' ', start);
        if (end == String::npos) end = text.size();
        int32_t code = 0;
        if (FindCode(text.substr(start, end - start), kBeats, code)) beats.push_back(code);
        start = end + 1;
    }
    return beats;
}

// Each beat name is followed by a space; codes without a name are left out.
String WritePattern(HostMetronomeSource& metronome) {
    const uint32_t length = metronome.GetPatternLength();
    String pattern;
    for (uint32_t index = 0; index < length; ++index) {
        const int32_t beat = metronome.GetPatternBeat(index);
        if (beat >= 0 && beat < static_cast<int32_t>(std::size(kBeats))) {
            pattern += kBeats[beat];
            pattern += u' ';
        }
    }
    return pattern;
}

}  // namespace

void StartMetronome(ReaderContext& context, const AttributeMap& attributes) {
    bool enabled = false;
    int32_t soundSet = kDefaultSoundSet;
    std::vector<int32_t> pattern;
    for (const auto& [name, value] : attributes) {
        if (name == u"enabled"sv) {
            enabled = ParseStrictBool(value);
        } else if (name == u"soundSet"sv) {
            FindCode(value, kSoundSets, soundSet);
        } else if (name == u"pattern"sv) {
            pattern = ReadPattern(value);
        }
    }
    const HostPtr<HostMetronome> metronome(context.session->GetMetronome());
    if (!metronome) return;
    metronome->SetEnabled(enabled);
    metronome->SetSoundSet(soundSet);
    // A missing pattern, or one without a known beat name, leaves the host's pattern alone,
    // whereas the other two settings are set even when their attributes are missing.
    if (!pattern.empty()) metronome->SetPattern(pattern.data(), static_cast<uint32_t>(pattern.size()));
}

bool WriteMetronome(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const HostPtr<HostMetronomeSource> metronome(source->GetMetronome());
    if (!metronome) return true;
    AttributeMap attributes{{u"enabled", FormatBool(metronome->IsEnabled())}};
    const int32_t soundSet = metronome->GetSoundSet();
    // The range check guards the table lookup; a code outside it drops the attribute, which reads
    // back as the default set.
    if (soundSet >= 0 && soundSet < static_cast<int32_t>(std::size(kSoundSets)))
        attributes[u"soundSet"] = kSoundSets[soundSet];
    attributes[u"pattern"] = WritePattern(*metronome);
    if (!out.xml.StartElement(u"metronome", attributes)) return false;
    // A metronome without a track is written with its settings alone.
    const HostPtr<HostTrackSource> track(metronome->GetTrack());
    if (track && !WriteTrack(out, track, u"metronomeTrack")) return false;
    return out.xml.EndElement();
}

}  // namespace vspl

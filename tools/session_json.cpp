/*
 * Turns an in-memory session into one ordered JSON tree and turns such trees into text.
 * SessionJson walks the session from the top and hands each part to a small helper, which nests
 * the result of further helpers: tracks hold clips, and both hold racks, components and edit
 * parameters. The helpers share no state and read the session through const references, so they
 * depend on no order of calls. Keys come out in the order they are assigned, because the tree is
 * an ordered_json; moving an assignment moves the field in the output. Optional objects that are
 * absent become null under their usual key, so the shape of the tree stays the same.
 */
#include "tools/session_json.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/journal.h"
#include "hostsim/session.h"

namespace vspl::tool {
namespace {

// Json strings are byte strings expected to be UTF-8, so the session's UTF-16 texts are converted
// here before they enter the tree.
Json Text(const std::u16string& text) { return qelcore::utility::UTF16to8(text); }

// The library would write a non-finite number as null, which here means an absent object. The
// words also compare well: a NaN is not equal to itself, while two "nan" strings are equal.
Json Number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return value;
}

// A float as the double its shortest text denotes: 0.3f is 0.3, not 0.30000001192092896.
Json Number(float value) {
    // Infinities and NaN survive the widening to double, so the other overload can choose the word
    // for them.
    if (!std::isfinite(value)) return Number(static_cast<double>(value));
    // Parsing the digits as a double, not as a float, is what drops the extra digits of a plain
    // cast: 0.1f would widen to 0.10000000149011612, while the text "0.1" gives the double 0.1.
    return std::stod(sim::journal::Shortest(value));
}

// The words the document writes for a host code; a code without a word is
// shown as its number, as the document then writes it.
struct Word {
    const char* word;
    // Holds both signed and unsigned 32-bit codes without changing their value, so one table type
    // serves either kind of field.
    int64_t code;
};

constexpr Word kFadeTypes[] = {{"log", 0}, {"cosine", 1}};
constexpr Word kCrossFadeLinks[] = {{"linkedSymmetric", 0}, {"linkedAsymmetric", 1}};
constexpr Word kStretchModes[] = {{"off", 0}, {"realtime", 1}, {"rendered", 2}};
constexpr Word kStretchTypes[] = {{"normal", 0}, {"solo", 1}, {"varispeed", 2}};
constexpr Word kStretchQualities[] = {{"high", 0}, {"medium", 1}, {"low", 2}};
// The codes have gaps: 2 becomes "stereo", while 4 has no entry and stays the number 4.
constexpr Word kChannelLayouts[] = {{"mono", 1}, {"stereo", 2}, {"fivePointOne", 6}};
// Uses the session's own constants instead of literals, so the words follow the constants if their
// values change.
constexpr Word kTrackKinds[] = {{"audioTrack", sim::kAudioTrack},
                                {"busTrack", sim::kBusTrack},
                                {"masterTrack", sim::kMasterTrack},
                                {"metronomeTrack", sim::kMetronomeTrack}};
// Every time code variant is written as one word; its frame rate and flags
// tell them apart.
constexpr Word kTimeFormats[] = {{"timeFormatDecimal", 0},  {"timeFormatSamples", 1},  {"timeFormatTimeCode", 2},
                                 {"timeFormatTimeCode", 3}, {"timeFormatTimeCode", 4}, {"timeFormatBarsAndBeats", 6},
                                 {"timeFormatTimeCode", 12}, {"timeFormatTimeCode", 13}, {"timeFormatTimeCode", 14}};

constexpr Word kSoundSets[] = {{"african1", 0}, {"african2", 1}, {"beeps", 2},  {"cymbals", 3}, {"kit", 4},
                               {"latin1", 5},   {"latin2", 6},   {"latin3", 7}, {"sticks", 8},  {"tabla", 9}};
// Applied by Beats to each element of a metronome pattern, not to a single field.
constexpr Word kBeats[] = {{"none", 0}, {"downBeat", 1}, {"upBeat", 2}, {"subdivision", 3}};

// Searches the table from the front and returns the first match. With kStretchModes, code 2 gives
// the string "rendered" and code 3 gives the number 3, so a reader must expect either JSON type in
// these fields. The table's length is deduced from the array, so adding an entry needs no other
// change.
template <size_t N>
Json Worded(int64_t code, const Word (&words)[N]) {
    for (const Word& entry : words) {
        if (entry.code == code) return entry.word;
    }
    return code;
}

Json Beats(const std::vector<int32_t>& pattern) {
    // Made an array explicitly, because a default Json is null: an empty pattern must come out as
    // [] and not look like an absent one. The other list builders start the same way.
    Json beats = Json::array();
    for (const int32_t beat : pattern) beats.push_back(Worded(beat, kBeats));
    return beats;
}

// Writes two digits per byte, high half first, so the bytes 0x01 and 0xAB give "01ab" and the text
// is twice as long as the data. No bytes give an empty string.
Json Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

Json EditParameters(const std::vector<sim::EditParameter>& parameters) {
    Json list = Json::array();
    for (const sim::EditParameter& parameter : parameters) {
        list.push_back({{"slotIndex", parameter.slotIndex}, {"parameterIndex", parameter.parameterIndex}});
    }
    return list;
}

// One object per route, in the order the session stores them; a route that occurs twice is listed
// twice.
Json Routes(const std::vector<sim::ChannelRoute>& routes) {
    Json list = Json::array();
    for (const sim::ChannelRoute& route : routes) list.push_back({{"index", route.index}, {"sourceIndex", route.sourceIndex}});
    return list;
}

// The shape shared by effects, faders, mutes, pans and sends. Parameters and automation are
// separate lists tied together by number: the "parameter" of an automation entry and the "index"
// of a parameter come from the keys of their two containers, so either may hold an index the other
// lacks.
Json Component(const sim::Component& component) {
    // Starts as null and becomes an object at the first assignment by key; the other builders that
    // fill an `out` or `item` rely on this too.
    Json out;
    out["componentId"] = Text(component.componentId);
    out["name"] = Text(component.name);
    Json parameters = Json::array();
    for (const auto& [index, parameter] : component.parameters) {
        // A parameter without a stored value keeps its entry with a null value, which tells it
        // apart from one whose value is 0.
        parameters.push_back({{"index", index},
                              {"value", parameter.value ? Number(*parameter.value) : Json()},
                              {"name", Text(parameter.name)},
                              {"safeDuringWrite", parameter.safeDuringWrite}});
    }
    out["parameters"] = parameters;
    Json automation = Json::array();
    // The container's key becomes a field of the entry. The list pointer is followed without a
    // test, so an entry is expected to hold a keyframe list.
    for (const auto& [index, list] : component.keyframes) {
        Json keyframes = Json::array();
        for (const sim::Keyframe& keyframe : list->keyframes) {
            keyframes.push_back({{"value", Number(keyframe.value)},
                                 {"sampleOffset", keyframe.sampleOffset},
                                 {"hold", keyframe.hold},
                                 {"selected", keyframe.selected}});
        }
        automation.push_back({{"parameter", index}, {"enableSplines", list->enableSplines}, {"keyframes", keyframes}});
    }
    out["automation"] = automation;
    out["presetChunk"] = Hex(component.presetChunk);
    out["editorVisible"] = component.editorVisible;
    const sim::EditorRect& rect = component.editorRect;
    out["editorRect"] = {{"left", rect.left}, {"top", rect.top}, {"width", rect.width}, {"height", rect.height}};
    out["powered"] = component.powered;
    out["componentGuid"] = Text(component.componentGuid);
    return out;
}

// For components that may be absent. Having the same name as the by-value overload lets callers
// write Component(x) for either kind of member and get null or the full object.
Json Component(const std::unique_ptr<sim::Component>& component) { return component ? Component(*component) : Json(); }

// Serves tracks and clips alike. No rack gives null, while a rack without slots gives an object
// whose "slots" is [], so the two cases stay distinct.
Json Rack(const std::unique_ptr<sim::EffectsRack>& rack) {
    if (!rack) return Json();
    Json out;
    out["mix"] = Component(rack->mix);
    out["input"] = Component(rack->input);
    out["output"] = Component(rack->output);
    out["preFader"] = rack->preFader;
    Json slots = Json::array();
    // Slots are listed as stored and carry their own slotIndex, so the position in the array need
    // not equal the slot number.
    for (const auto& slot : rack->slots) {
        Json item;
        item["slotIndex"] = slot->slotIndex;
        item["bypassed"] = slot->bypassed;
        item["component"] = Component(slot->component);
        item["inputChannels"] = Routes(slot->inputChannels);
        item["outputChannels"] = Routes(slot->outputChannels);
        item["sideChainChannels"] = slot->sideChainChannels;
        slots.push_back(item);
    }
    out["slots"] = slots;
    return out;
}

// Used for both ends of a clip; the caller's key, "fadeIn" or "fadeOut", tells which one it is.
Json Fade(const std::unique_ptr<sim::Fade>& fade) {
    if (!fade) return Json();
    return {{"startPoint", fade->startPoint},
            {"endPoint", fade->endPoint},
            {"type", Worded(fade->type, kFadeTypes)},
            {"shape", fade->shape},
            {"crossFadeLinkType", Worded(fade->crossFadeLinkType, kCrossFadeLinks)}};
}

// Mode, type and quality go through different tables, so the same code reads differently in each:
// 0 is "off" as a mode, "normal" as a type and "high" as a quality.
Json Stretch(const std::unique_ptr<sim::ClipStretch>& stretch) {
    if (!stretch) return Json();
    return {{"mode", Worded(stretch->mode, kStretchModes)},
            {"type", Worded(stretch->type, kStretchTypes)},
            {"ratio", Number(stretch->ratio)},
            {"pitchAdjustment", Number(stretch->pitchAdjustment)},
            {"quality", Worded(stretch->quality, kStretchQualities)},
            {"transientSensitivity", stretch->transientSensitivity},
            {"adaptiveWindowSize", stretch->adaptiveWindowSize},
            {"preserveFormants", stretch->preserveFormants}};
}

// Objects the clip owns, such as fades, stretch and rack, are nested in full, while the media file
// and the crossfade partners are written as ids. Keeping the partners as ids also keeps the tree
// finite when two clips point at each other.
Json Clip(const sim::Clip& clip) {
    Json out;
    out["id"] = clip.id;
    out["fileId"] = clip.fileId;
    out["sourceInPoint"] = clip.sourceInPoint;
    out["sourceDuration"] = clip.sourceDuration;
    out["startPoint"] = clip.startPoint;
    out["hue"] = Number(clip.hue);
    out["looped"] = clip.looped;
    out["name"] = Text(clip.name);
    out["offline"] = clip.offline;
    out["selected"] = clip.selected;
    out["zOrder"] = clip.zOrder;
    Json channels = Json::array();
    // Each channel pair becomes an object with named fields, because JSON object keys would have
    // to be strings and the channel would no longer be a number.
    for (const auto& [channel, source] : clip.channelSources) channels.push_back({{"channel", channel}, {"source", source}});
    out["channelSources"] = channels;
    out["lockedInTime"] = clip.lockedInTime;
    out["fadeIn"] = Fade(clip.fadeIn);
    out["fadeOut"] = Fade(clip.fadeOut);
    out["stretch"] = Stretch(clip.stretch);
    out["autoCrossfade"] = clip.autoCrossfade;
    out["crossFadeHeadClipId"] = clip.crossFadeHeadClipId;
    out["crossFadeTailClipId"] = clip.crossFadeTailClipId;
    out["takes"] = clip.takes;
    out["editParameters"] = EditParameters(clip.editParameters);
    out["effectsRack"] = Rack(clip.effectsRack);
    out["gain"] = Component(clip.gain);
    out["mute"] = Component(clip.mute);
    out["pan"] = Component(clip.pan);
    out["properties"] = clip.properties ? Json{{"text", Text(clip.properties->text)}} : Json();
    return out;
}

// Wraps the slots in an object instead of returning the bare array, following the session's own
// nesting. An absent list is null; a list without sends is {"slots": []}.
Json Sends(const std::unique_ptr<sim::SendList>& list) {
    if (!list) return Json();
    Json slots = Json::array();
    for (const auto& slot : list->slots) {
        Json item;
        item["slotIndex"] = slot->slotIndex;
        item["outputId"] = slot->outputId;
        item["preFader"] = slot->preFader;
        item["sendComponent"] = Component(slot->sendComponent);
        item["panComponent"] = Component(slot->panComponent);
        item["destComponentIndex"] = slot->destComponentIndex;
        slots.push_back(item);
    }
    return {{"slots", slots}};
}

// Also used for the metronome's track, to which SessionJson then adds a mark. The output track and
// the input and hardware output are written as ids and not resolved.
Json Track(const sim::Track& track) {
    Json out;
    out["id"] = track.id;
    out["index"] = track.index;
    out["kind"] = Worded(track.kind, kTrackKinds);
    out["selected"] = track.selected;
    out["hue"] = Number(track.hue);
    out["minimized"] = track.minimized;
    out["name"] = Text(track.name);
    out["height"] = track.height;
    out["channelType"] = Worded(track.channelType, kChannelLayouts);
    out["solo"] = track.solo;
    out["recordArmed"] = track.recordArmed;
    out["monitoring"] = track.monitoring;
    out["soloSafe"] = track.soloSafe;
    out["outputTrackId"] = track.outputTrackId;
    out["inputId"] = track.inputId;
    out["hardwareOutputId"] = track.hardwareOutputId;
    out["phaseInverted"] = track.phaseInverted;
    out["preRendered"] = track.preRendered;
    out["sumToMono"] = track.sumToMono;
    out["preRenderedFile"] = Text(track.preRenderedFile);
    Json clips = Json::array();
    for (const auto& clip : track.clips) clips.push_back(Clip(*clip));
    out["clips"] = clips;
    out["effectsRack"] = Rack(track.effectsRack);
    out["fader"] = Component(track.fader);
    out["mute"] = Component(track.mute);
    out["pan"] = Component(track.pan);
    out["eq"] = Component(track.eq);
    out["editParameters"] = EditParameters(track.editParameters);
    out["automationLaneOpen"] = track.automationLaneOpen;
    // Written as the plain value, unlike kind and channelType, which have word tables.
    out["automationMode"] = track.automationMode;
    out["sendList"] = Sends(track.sendList);
    out["visible"] = track.visible;
    return out;
}

// Video tracks and their clips are separate types with fewer fields, so the clips are built in the
// loop here and not by Clip. A field added to audio clips does not appear here by itself.
Json VideoTrack(const sim::VideoTrack& track) {
    Json out;
    out["id"] = track.id;
    out["index"] = track.index;
    out["selected"] = track.selected;
    out["hue"] = Number(track.hue);
    out["minimized"] = track.minimized;
    out["name"] = Text(track.name);
    out["height"] = track.height;
    Json clips = Json::array();
    for (const auto& clip : track.clips) {
        Json item;
        item["id"] = clip->id;
        item["fileId"] = clip->fileId;
        item["sourceInPoint"] = clip->sourceInPoint;
        item["sourceDuration"] = clip->sourceDuration;
        item["startPoint"] = clip->startPoint;
        item["hue"] = Number(clip->hue);
        item["name"] = Text(clip->name);
        item["offline"] = clip->offline;
        item["selected"] = clip->selected;
        item["zOrder"] = clip->zOrder;
        item["lockedInTime"] = clip->lockedInTime;
        // Borrowed from the clip for the expression below; null when the clip has no format, which
        // then becomes a null "format".
        const sim::VideoFormat* format = clip->format.get();
        item["format"] = format ? Json{{"timeScale", format->timeScale},
                                       {"sampleSize", format->sampleSize},
                                       {"pixelType", format->pixelType},
                                       {"width", format->width},
                                       {"height", format->height}}
                                : Json();
        clips.push_back(item);
    }
    out["clips"] = clips;
    return out;
}

// Input and output ports share this form; the direction shows in the key the caller stores the
// list under.
Json Ports(const std::vector<sim::Port>& ports) {
    Json list = Json::array();
    for (const sim::Port& port : ports) list.push_back({{"id", port.id}, {"name", Text(port.name)}});
    return list;
}

}  // namespace

Json SessionJson(const sim::Session& session) {
    Json out;
    out["name"] = Text(session.name);
    out["formatDescription"] = Text(session.formatDescription);
    out["sampleRate"] = session.sampleRate;
    out["channelType"] = Worded(session.channelType, kChannelLayouts);
    out["duration"] = session.duration;
    out["bitDepth"] = session.bitDepth;
    Json files = Json::array();
    for (const auto& file : session.files) {
        files.push_back({{"id", file->id},
                         {"path", Text(file->path)},
                         {"recoveryId", Text(file->recoveryId)},
                         {"mediaHandler", Text(file->mediaHandler)},
                         {"importerPrivateSettings", Text(file->importerPrivateSettings)}});
    }
    out["files"] = files;
    Json tracks = Json::array();
    for (const auto& track : session.tracks) tracks.push_back(Track(*track));
    // The metronome's track is listed with the others, marked as its.
    const sim::Metronome* metronome = session.metronome.get();
    // Appended after the session's own tracks, so two tracks and a metronome track give three
    // entries with the metronome's last. Only this entry gets the key "metronome"; the others lack
    // it instead of holding false.
    if (metronome && metronome->track) {
        Json track = Track(*metronome->track);
        track["metronome"] = true;
        tracks.push_back(std::move(track));
    }
    out["tracks"] = tracks;
    Json videoTracks = Json::array();
    for (const auto& track : session.videoTracks) videoTracks.push_back(VideoTrack(*track));
    out["videoTracks"] = videoTracks;
    if (metronome) {
        // The track itself is in "tracks" already, so just its id is repeated here, and it is null
        // when the metronome has no track.
        out["metronome"] = {{"enabled", metronome->enabled},
                            {"soundSet", Worded(metronome->soundSet, kSoundSets)},
                            {"pattern", Beats(metronome->pattern)},
                            {"trackId", metronome->track ? Json(metronome->track->id) : Json()}};
    } else {
        out["metronome"] = nullptr;
    }
    out["inputDevice"] = Text(session.inputDevice);
    out["inputPorts"] = Ports(session.inputPorts);
    out["outputDevice"] = Text(session.outputDevice);
    out["outputPorts"] = Ports(session.outputPorts);
    Json groups = Json::array();
    // Group items name their track and clip by id, so they can be looked up in "tracks" above;
    // nothing here checks that the ids exist there.
    for (const auto& group : session.clipGroups) {
        Json items = Json::array();
        for (const sim::ClipGroupItem& item : group->items) items.push_back({{"trackId", item.trackId}, {"clipId", item.clipId}});
        groups.push_back({{"id", group->id}, {"items", items}, {"hue", Number(group->hue)}, {"name", Text(group->name)}});
    }
    out["clipGroups"] = groups;
    out["currentTime"] = session.currentTime;
    out["selection"] = {{"start", session.selection.start}, {"duration", session.selection.duration}};
    const sim::ViewState& view = session.viewState;
    out["viewState"] = {{"horizontalStart", view.horizontalStart},
                        {"horizontalDuration", view.horizontalDuration},
                        {"trackControlsWidth", view.trackControlsWidth},
                        {"verticalScrollOffset", view.verticalScrollOffset}};
    const sim::TimeFormat& format = session.timeFormat;
    // A code missing from kTimeFormats, such as 5, stays a number. The rate and flags are written
    // for every format, also for those that are not time code.
    out["timeFormat"] = {{"code", Worded(format.code, kTimeFormats)},
                         {"timeCodeFrameRate", format.timeCodeFrameRate},
                         {"ntsc", format.ntsc},
                         {"dropFrame", format.dropFrame},
                         {"customFrameRate", format.customFrameRate}};
    out["mixingOptions"] = {{"logarithmicPanMode", session.mixingOptions.logarithmicPanMode},
                            {"panPower", Number(session.mixingOptions.panPower)}};
    out["linkToDefaultTimeSettings"] = session.linkToDefaultTimeSettings;
    const sim::Tempo& tempo = session.tempo;
    out["tempo"] = {{"beatsPerMinute", Number(tempo.beatsPerMinute)},
                    {"beatsPerBar", tempo.beatsPerBar},
                    {"noteLength", tempo.noteLength},
                    {"subdivisions", tempo.subdivisions}};
    out["smpteStart"] = session.smpteStart;
    out["xmpMetadata"] = Text(session.xmpMetadata);
    // Written as a list of key and value pairs, which keeps the stored order and any repeated key;
    // an object would hold one value per key. Null means no property object, [] means one without
    // entries.
    if (session.properties) {
        Json entries = Json::array();
        for (const sim::Property& entry : session.properties->entries) {
            entries.push_back({{"key", Text(entry.key)}, {"value", Text(entry.value)}});
        }
        out["properties"] = entries;
    } else {
        out["properties"] = nullptr;
    }
    return out;
}

// An indent of -1 puts everything on one line. With the replace handler an invalid byte becomes
// U+FFFD; the default handler would throw, and one bad name would then stop the whole output.
std::string JsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Takes the same options as JsonText apart from the indent, so both show the same values and
// differ in layout.
std::string JsonDocument(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace vspl::tool

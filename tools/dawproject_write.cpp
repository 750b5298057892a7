/*
 * Turns a session into the entries of a DAWproject archive, held in memory: the project document,
 * the metadata document and a state file for each device that has a preset chunk. ProjectWriter
 * goes over the tracks twice. The first pass writes the structure (channels, devices, sends) and
 * queues the automation it meets; the second writes the clips and then the queued automation,
 * whose targets are the ids given out in the first. Text passes through XmlOut, which escapes it
 * and raises a flag when a character is left out, so the flag has to be collected after an element
 * that holds session text. Sample positions become seconds through one sample rate, settled before
 * anything is written. What is dropped or guessed goes to the conversion report, and the writing
 * carries on.
 */
#include "tools/dawproject_write.h"

#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "host/qelcore.h"
#include "hostsim/session.h"
#include "tools/dawproject_common.h"
#include "tools/plugin_state.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

std::string Utf8(const std::u16string& text) { return qelcore::utility::UTF16to8(text); }

// An XML 1.0 document written as text, indented, with every character XML
// 1.0 cannot hold left out (and noted, for the report).
class XmlOut {
public:
    using Attributes = std::vector<std::pair<std::string_view, std::string>>;

    // The declaration is written here, so a document is never without it and Open can be called
    // straight away.
    XmlOut() { out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"; }

    // Pushes the name so that Close can write the matching end tag; each Open needs one Close. The
    // name and the attribute names are written as they are, only the values are escaped, so names
    // have to be valid XML already.
    void Open(std::string_view name, const Attributes& attributes = {}) {
        Start(name, attributes);
        out_ += ">\n";
        open_.emplace_back(name);
    }
    // Writes a self-closing element. Nothing is pushed, so it must not be followed by a Close of
    // its own.
    void Empty(std::string_view name, const Attributes& attributes = {}) {
        Start(name, attributes);
        out_ += "/>\n";
    }
    // Ends the innermost open element. At least one must be open, since both the indent and the
    // name come from the top of the stack. The depth is one less than the stack size because the
    // end tag lines up with its start tag: with two elements open it is indented by two spaces.
    void Close() {
        Indent(open_.size() - 1);
        out_ += "</" + open_.back() + ">\n";
        open_.pop_back();
    }
    // Keeps the text on one line between its tags, because added line breaks or indentation would
    // become part of the value.
    void TextElement(std::string_view name, const std::string& text) {
        Indent(open_.size());
        out_ += "<" + std::string(name) + ">";
        Escaped(text);
        out_ += "</" + std::string(name) + ">\n";
    }
    // Whether a character was left out since the last call.
    bool TakeDropped() { return std::exchange(dropped_, false); }
    // Moves the text out, so the writer is spent after this call. Elements still open are not
    // closed here.
    std::string Finish() { return std::move(out_); }

private:
    // Two spaces for each level.
    void Indent(size_t depth) { out_.append(depth * 2, ' '); }
    // Writes everything of a start tag but its end, which Open and Empty add in their own way.
    // Attributes appear in the order they are given.
    void Start(std::string_view name, const Attributes& attributes) {
        Indent(open_.size());
        out_ += "<" + std::string(name);
        for (const auto& [attribute, value] : attributes) {
            out_ += " " + std::string(attribute) + "=\"";
            Escaped(value);
            out_ += "\"";
        }
    }
    void Escaped(std::string_view text);

    std::string out_;
    std::vector<std::string> open_;
    // Stays set until TakeDropped reads it, so a character dropped in one element is credited to
    // whichever owner asks next.
    bool dropped_ = false;
};

// Decodes UTF-8 and writes each character XML 1.0 allows, escaped; tabs and
// line breaks as references, so that attribute normalisation keeps them.
void XmlOut::Escaped(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The sequence length is read from the top bits of the lead byte: 0xxxxxxx is 1, 110xxxxx
        // is 2, 1110xxxx is 3 and 11110xxx is 4. Anything else, a stray continuation byte
        // included, gives 0 and counts as invalid.
        const size_t length = lead < 0x80 ? 1 : lead >> 5 == 6 ? 2 : lead >> 4 == 14 ? 3 : lead >> 3 == 30 ? 4 : 0;
        // Keeps the payload bits of the lead byte; the loop below appends six more from each
        // continuation byte. For the bytes C3 A9 the lead leaves 3, and (3 << 6) | 0x29 gives
        // 0xE9.
        uint32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The length check comes before the loop, so a sequence cut off by the end of the text is
        // never read past it.
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // A continuation byte has 10 as its top bits. The first byte that lacks them ends the
            // loop.
            valid = next >> 6 == 2;
            code = (code << 6) | (next & 0x3F);
        }
        // The character ranges of XML 1.0: tab, line feed and carriage return are the only control
        // characters below 0x20, and surrogates, 0xFFFE and 0xFFFF are excluded.
        const bool allowed = valid && (code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                       (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF));
        if (!allowed) {
            dropped_ = true;
        } else if (code == '&') {
            out_ += "&amp;";
        } else if (code == '<') {
            out_ += "&lt;";
        } else if (code == '>') {
            out_ += "&gt;";
        } else if (code == '"') {
            // Quotes are escaped in element text as well, where it is not needed, because
            // attribute values share this method and are enclosed in double quotes.
            out_ += "&quot;";
        } else if (code < 0x20) {
            // Only tab, line feed and carriage return get this far below 0x20; a line feed becomes
            // &#10;.
            out_ += "&#" + std::to_string(code) + ";";
        } else {
            out_.append(text.substr(i, length));
        }
        // After an invalid sequence only one byte is skipped, so a good character right behind a
        // broken lead byte is still found. A well-formed but forbidden character is skipped as a
        // whole.
        i += valid ? length : 1;
    }
}

// The format of a media file, read from the file when it can be.
struct MediaFormat {
    int channels = 0;
    int sampleRate = 0;
    double seconds = 0.0;
    bool read = false;
};

// Opens the file only for its header data and closes it at once; the values stay in `info`.
// Returns nothing when the file cannot be opened or reports no rate or channels, which also keeps
// the division below away from zero. 96000 frames at 48000 Hz give 2 seconds.
std::optional<MediaFormat> ReadMediaFormat(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    sf_close(file);
    if (info.samplerate <= 0 || info.channels <= 0) return std::nullopt;
    return MediaFormat{info.channels, info.samplerate, static_cast<double>(info.frames) / info.samplerate, true};
}

// Converts to UTF-8 only; no quotes are added.
std::string Quoted(const std::u16string& name) { return Utf8(name); }
std::string TrackRef(uint32_t id) { return "track " + std::to_string(id); }
std::string ClipRef(int32_t id) { return "clip " + std::to_string(id); }

// Writes one session, once: Write moves the document and the state files out of the members. The
// session and the report are held by reference and must outlive the writer.
class ProjectWriter {
public:
    ProjectWriter(const sim::Session& session, std::string mediaFolder, ConversionReport& report)
        : session_(session), mediaFolder_(std::move(mediaFolder)), report_(report) {}

    // Builds every entry and returns them with the project document first, the metadata second and
    // the device states after them.
    std::vector<ZipEntry> Write();

private:
    // A keyframe list waiting to be written as a Points element. It holds its own copy of the
    // keyframes, since for tracks it is filled while the structure is written and used only in the
    // arrangement.
    struct Automation {
        std::string target;  // the parameter element's id, or "expression:gain"
        std::vector<sim::Keyframe> keyframes;
        // Chooses BoolPoint elements, with values split at 0.5, over RealPoint elements, which
        // have an interpolation.
        bool boolean;
    };
    // What of a component the project carries.
    struct Carried {
        std::set<uint32_t> values;      // parameter values by index
        std::set<uint32_t> automation;  // keyframe lists by index
        bool plugin = false;            // parameter names, GUID and preset (a device); else a mixer's fixed role
        std::u16string standardId;      // a mixer component's id, which the project names by its place
        bool name = true;               // the component's name
    };

    // Depends on sampleRate_, which Write sets before its first element. At 48000 Hz, 72000
    // samples are 1.5 seconds.
    double Seconds(int64_t samples) const { return static_cast<double>(samples) / sampleRate_; }
    std::string SecondsText(int64_t samples) const { return NumberText(Seconds(samples)); }

    // Call this straight after writing an element with text from the session. Called later, it
    // would name the wrong owner for a character dropped earlier.
    void NoteDropped(const std::string& id, const std::string& name) {
        if (xml_.TakeDropped()) report_.Lost("characters XML 1.0 cannot hold", id, name);
    }

    void WriteTransport();
    void WriteTrack(const sim::Track& track);
    void WriteVideoTrack(const sim::VideoTrack& track);
    void WriteDevice(const sim::Track& track, const sim::RackSlot& slot);
    void WriteSend(const sim::Track& track, const sim::SendSlot& send);
    // A mixer component's level as `element`, with its automation noted.
    void WriteLevel(std::string_view element, const sim::Component& component, const std::string& id,
                    std::string_view unit, uint32_t trackId, std::u16string standardId, const std::string& owner,
                    const std::string& ownerName);
    void WriteMute(const sim::Component& component, const std::string& id, uint32_t trackId, const std::string& owner,
                   const std::string& ownerName);
    void NoteComponentLosses(const sim::Component& component, const Carried& carried, const std::string& owner,
                             const std::string& ownerName);
    void WriteArrangement();
    void WriteClip(const sim::Track& track, const sim::Clip& clip);
    void WriteVideoClip(const sim::VideoClip& clip);
    void WriteMedia(std::string_view element, int32_t clipId, int32_t fileId, int64_t length, int channels);
    void WritePoints(const Automation& automation, const std::string& id, const std::string& name);
    void NoteTrackLosses(const sim::Track& track);
    void NoteClipLosses(const sim::Clip& clip);
    void NoteSessionLosses();
    std::string WriteMetadata();

    // The format of a media file, from formats_ when it was asked for before. `length` in samples
    // and `channels` are used only when the file gives no answer.
    const MediaFormat& FormatOf(int32_t fileId, int64_t length, int channels);

    const sim::Session& session_;
    // Base folder for relative media paths, used only to open the files; the project itself keeps
    // the paths as the session has them.
    std::string mediaFolder_;
    ConversionReport& report_;
    XmlOut xml_;
    // Stays at this value when the session has no positive rate, and the report then lists it as a
    // guess.
    int32_t sampleRate_ = 48000;
    std::set<uint32_t> channelTracks_;  // tracks written with a channel, which destinations may name
    // Filled by WriteLevel, WriteMute and WriteDevice during the structure pass and read in the
    // arrangement pass. Send levels are filed under the track that owns the send.
    std::map<uint32_t, std::vector<Automation>> automation_;  // by track
    // By media file id.
    std::map<int32_t, MediaFormat> formats_;
    // The device states, whose paths are the ones the State elements name.
    std::vector<ZipEntry> stateFiles_;
};

std::vector<ZipEntry> ProjectWriter::Write() {
    // This has to come first, because every time in the document is divided by this rate.
    if (session_.sampleRate > 0) {
        sampleRate_ = session_.sampleRate;
    } else {
        report_.Guessed("session sample rate (48000)");
    }
    // Pointers are sorted rather than the tracks, so the session keeps its own order. Tracks with
    // equal indices stay in session order, as the sort is stable.
    std::vector<const sim::Track*> tracks;
    for (const auto& track : session_.tracks) {
        if (track->kind >= sim::kAudioTrack && track->kind <= sim::kMasterTrack) {
            tracks.push_back(track.get());
            // Filled for all tracks before the first one is written, since a channel may lead to a
            // track further down. If it were filled during writing, such a destination would be
            // reported as missing.
            channelTracks_.insert(track->id);
        } else {
            report_.Lost("tracks of unknown kind", TrackRef(track->id), Quoted(track->name));
        }
    }
    // The project's order of tracks is the session's track index.
    std::stable_sort(tracks.begin(), tracks.end(), [](const sim::Track* a, const sim::Track* b) { return a->index < b->index; });

    xml_.Open("Project", {{"version", "1.0"}});
    xml_.Empty("Application", {{"name", "VmtxNative vmtx convert"}, {"version", "1.0"}});
    WriteTransport();
    xml_.Open("Structure");
    for (const auto& video : session_.videoTracks) WriteVideoTrack(*video);
    // Has to run before the arrangement: it fills automation_ and writes the parameter ids that
    // the Points elements refer to.
    for (const sim::Track* track : tracks) WriteTrack(*track);
    xml_.Close();
    xml_.Open("Arrangement", {{"id", "arrangement"}});
    xml_.Open("Lanes", {{"id", "lanes"}, {"timeUnit", "seconds"}});
    for (const auto& video : session_.videoTracks) {
        // A video track without clips still has its Track element in the structure, but needs no
        // lanes.
        if (video->clips.empty()) continue;
        xml_.Open("Lanes", {{"id", MakeId("videolanes", {video->id})}, {"track", MakeId("video", {video->id})}});
        xml_.Open("Clips", {{"id", MakeId("videoclips", {video->id})}});
        for (const auto& clip : video->clips) WriteVideoClip(*clip);
        xml_.Close();
        xml_.Close();
    }
    for (const sim::Track* track : tracks) {
        // Looked up with find, since operator[] would add an empty list and give a track without
        // automation a needless Lanes element.
        const auto automation = automation_.find(track->id);
        if (track->clips.empty() && automation == automation_.end()) continue;
        xml_.Open("Lanes", {{"id", MakeId("lanes", {track->id})}, {"track", MakeId("track", {track->id})}});
        if (!track->clips.empty()) {
            xml_.Open("Clips", {{"id", MakeId("clips", {track->id})}});
            for (const auto& clip : track->clips) WriteClip(*track, *clip);
            xml_.Close();
        }
        if (automation != automation_.end()) {
            for (const Automation& lane : automation->second) {
                // The target is unique to its parameter, so the prefix gives each list an id of
                // its own: a target "x" becomes "points_x". No name is passed, so none is written.
                WritePoints(lane, "points_" + lane.target, {});
            }
        }
        xml_.Close();
    }
    // Closes the outer Lanes, the Arrangement and the Project, in that order.
    xml_.Close();
    xml_.Close();
    xml_.Close();
    NoteSessionLosses();

    std::vector<ZipEntry> entries;
    // The document is taken only now, after all its elements are closed; xml_ must not be used
    // beyond this line.
    entries.push_back({std::string(kProjectEntry), xml_.Finish()});
    entries.push_back({std::string(kMetadataEntry), WriteMetadata()});
    for (ZipEntry& state : stateFiles_) entries.push_back(std::move(state));
    return entries;
}

// Writes the tempo and the time signature independently, so a session with only one of them keeps
// it. With neither, no Transport element appears.
void ProjectWriter::WriteTransport() {
    const sim::Tempo& tempo = session_.tempo;
    const bool hasTempo = tempo.beatsPerMinute > 0.0;
    // Both numbers must be positive; half a signature is treated as none.
    const bool hasSignature = tempo.beatsPerBar > 0 && tempo.noteLength > 0;
    // Reported ahead of the early return, so the loss is noted even when there is no tempo to
    // write.
    if (tempo.subdivisions != 0) report_.Lost("tempo subdivisions");
    if (!hasTempo && !hasSignature) return;
    xml_.Open("Transport");
    if (hasTempo) {
        xml_.Empty("Tempo", {{"id", "tempo"}, {"name", "Tempo"}, {"unit", "bpm"}, {"value", NumberText(tempo.beatsPerMinute)}});
    }
    if (hasSignature) {
        xml_.Empty("TimeSignature", {{"id", "timesignature"},
                                     {"denominator", std::to_string(tempo.noteLength)},
                                     {"numerator", std::to_string(tempo.beatsPerBar)}});
    }
    xml_.Close();
}

// Writes a video track as a single empty element without a channel. Its clips follow in the
// arrangement and refer to it by the id made here.
void ProjectWriter::WriteVideoTrack(const sim::VideoTrack& track) {
    const std::string ref = "video track " + std::to_string(track.id);
    XmlOut::Attributes attributes = {{"id", MakeId("video", {track.id})}, {"contentType", "video"}, {"name", Utf8(track.name)}};
    // No colour attribute is written when the hue gives no colour.
    if (const std::string colour = ColourOfHue(track.hue); !colour.empty()) attributes.push_back({"color", colour});
    xml_.Empty("Track", attributes);
    NoteDropped(ref, Utf8(track.name));
    if (track.selected || track.minimized || track.height != 0) report_.Lost("track view state", ref, Utf8(track.name));
}

// Writes a track with its channel, devices, sends and mixer levels, and queues their automation
// under the track's id. It needs channelTracks_ complete, because the outputs and sends are
// checked against it.
void ProjectWriter::WriteTrack(const sim::Track& track) {
    const std::string ref = TrackRef(track.id);
    const std::string name = Utf8(track.name);
    std::string role = "regular";
    if (track.kind == sim::kMasterTrack) role = "master";
    if (track.kind == sim::kBusTrack) {
        // A bus is a submix when some track has it as its output, and an effect bus otherwise. If
        // track 2 outputs to bus 5, bus 5 is a submix; a bus reached only through sends is an
        // effect. Sends are not looked at here.
        const bool fed = std::any_of(session_.tracks.begin(), session_.tracks.end(),
                                     [&](const auto& other) { return other->outputTrackId == static_cast<int32_t>(track.id); });
        role = fed ? "submix" : "effect";
    }
    XmlOut::Attributes trackAttributes = {{"id", MakeId("track", {track.id})}, {"contentType", "audio"}, {"name", name}};
    if (const std::string colour = ColourOfHue(track.hue); !colour.empty()) trackAttributes.push_back({"color", colour});
    xml_.Open("Track", trackAttributes);
    NoteDropped(ref, name);

    XmlOut::Attributes channel = {{"id", MakeId("channel", {track.id})}, {"role", role}};
    // A channel type that gives no channel count is left out, and reported unless it is 0.
    if (const int channels = ChannelsOfType(track.channelType); channels > 0) {
        channel.push_back({"audioChannels", std::to_string(channels)});
    } else if (track.channelType != 0) {
        report_.Lost("track channel types", ref, name);
    }
    // The test for a positive id comes first, so the cast to unsigned cannot turn a negative id
    // into a large one. An id of 0 or less means no destination and is not reported; a positive id
    // must name a track that was written, or the reference would point nowhere.
    if (track.outputTrackId > 0 && channelTracks_.count(static_cast<uint32_t>(track.outputTrackId))) {
        channel.push_back({"destination", MakeId("channel", {track.outputTrackId})});
    } else if (track.outputTrackId > 0) {
        report_.Lost("outputs to tracks that do not exist", ref, name);
    }
    channel.push_back({"solo", track.solo ? "true" : "false"});
    xml_.Open("Channel", channel);

    // The children in the order the schema fixes: Devices, Mute, Pan, Sends, Volume.
    if (track.effectsRack) {
        const sim::EffectsRack& rack = *track.effectsRack;
        // An empty rack writes no Devices element at all.
        if (!rack.slots.empty()) {
            xml_.Open("Devices");
            for (const auto& slot : rack.slots) WriteDevice(track, *slot);
            xml_.Close();
        }
        if (rack.mix || rack.input || rack.output || rack.preFader) {
            report_.Lost("effects rack mix, input and output components", ref, name);
        }
    }
    if (track.mute) WriteMute(*track.mute, MakeId("mute", {track.id}), track.id, ref, name);
    if (track.pan) WriteLevel("Pan", *track.pan, MakeId("pan", {track.id}), "normalized", track.id, u"trackPan", ref, name);
    if (track.sendList && !track.sendList->slots.empty()) {
        xml_.Open("Sends");
        for (const auto& send : track.sendList->slots) WriteSend(track, *send);
        xml_.Close();
    }
    if (track.fader) {
        WriteLevel("Volume", *track.fader, MakeId("volume", {track.id}), "linear", track.id, u"trackFader", ref, name);
    }
    xml_.Close();
    xml_.Close();
    if (track.eq) report_.Lost("track equalisers", ref, name);
    NoteTrackLosses(track);
}

// Takes parameter 0 as the level and keyframe list 0 as its automation; everything else in the
// component is left to NoteComponentLosses. Without a stored value the element is written with no
// value attribute. Pan is given as normalized, with its range from 0 to 1, and volume as linear,
// with no range.
void ProjectWriter::WriteLevel(std::string_view element, const sim::Component& component, const std::string& id,
                               std::string_view unit, uint32_t trackId, std::u16string standardId,
                               const std::string& owner, const std::string& ownerName) {
    XmlOut::Attributes attributes = {{"id", id}, {"name", Utf8(component.name)}};
    if (unit == "normalized") {
        attributes.push_back({"max", "1"});
        attributes.push_back({"min", "0"});
    }
    attributes.push_back({"unit", std::string(unit)});
    const auto level = component.parameters.find(0);
    if (level != component.parameters.end() && level->second.value) {
        attributes.push_back({"value", NumberText(*level->second.value)});
    }
    xml_.Empty(element, attributes);
    NoteDropped(owner, ownerName);
    if (const auto keyframes = component.keyframes.find(0); keyframes != component.keyframes.end()) {
        // The element's id becomes the target of the Points element written later. The keyframes
        // may exist without a level value, so they are handled apart from it.
        automation_[trackId].push_back({id, keyframes->second->keyframes, false});
    }
    // Index 0 is what was carried, both as value and as automation; any other index is reported.
    NoteComponentLosses(component, {{0}, {0}, false, std::move(standardId)}, owner, ownerName);
}

// Like WriteLevel, but a DAWproject mute is a boolean, so the stored level is split at 0.5. A
// level of 0.7 becomes "true" and is reported, since reading it back cannot give 0.7 again.
void ProjectWriter::WriteMute(const sim::Component& component, const std::string& id, uint32_t trackId,
                              const std::string& owner, const std::string& ownerName) {
    XmlOut::Attributes attributes = {{"id", id}, {"name", Utf8(component.name)}};
    const auto level = component.parameters.find(0);
    if (level != component.parameters.end() && level->second.value) {
        attributes.push_back({"value", *level->second.value >= 0.5f ? "true" : "false"});
        if (*level->second.value != 0.0f && *level->second.value != 1.0f) {
            report_.Lost("mute levels other than 0 and 1", owner, ownerName);
        }
    }
    xml_.Empty("Mute", attributes);
    NoteDropped(owner, ownerName);
    if (const auto keyframes = component.keyframes.find(0); keyframes != component.keyframes.end()) {
        // Marked as boolean, so WritePoints splits each value at the same 0.5.
        automation_[trackId].push_back({id, keyframes->second->keyframes, true});
        for (const sim::Keyframe& keyframe : keyframes->second->keyframes) {
            if (keyframe.value != 0.0f && keyframe.value != 1.0f) report_.Lost("mute levels other than 0 and 1", owner, ownerName);
            // A BoolPoint has no interpolation, so a ramp between two keyframes turns into a step.
            if (!keyframe.hold) report_.Lost("linear mute automation (written as steps)", owner, ownerName);
        }
    }
    NoteComponentLosses(component, {{0}, {0}, false, u"trackMute"}, owner, ownerName);
}

// Compares a component with what its caller says it has written and reports the rest. `carried`
// must match what was really written: an index listed there by mistake would be lost without a
// word.
void ProjectWriter::NoteComponentLosses(const sim::Component& component, const Carried& carried,
                                        const std::string& owner, const std::string& ownerName) {
    for (const auto& [index, parameter] : component.parameters) {
        if (!carried.values.count(index)) {
            report_.Lost("component parameters without a DAWproject field", owner, ownerName);
        } else if (parameter.safeDuringWrite || (!carried.plugin && !parameter.name.empty())) {
            report_.Lost("parameter names and flags", owner, ownerName);
        }
    }
    for (const auto& [index, keyframes] : component.keyframes) {
        if (!carried.automation.count(index)) {
            report_.Lost("automation of parameters without a DAWproject field", owner, ownerName);
            // The whole list is already reported as lost, so its splines and selection are not
            // listed as well.
            continue;
        }
        if (keyframes->enableSplines) report_.Lost("automation splines", owner, ownerName);
        for (const sim::Keyframe& keyframe : keyframes->keyframes) {
            if (keyframe.selected) report_.Lost("keyframe selection", owner, ownerName);
        }
    }
    if (!carried.plugin && (!component.componentGuid.empty() || !component.presetChunk.empty())) {
        report_.Lost("mixer component GUIDs and presets", owner, ownerName);
    }
    // The project shows a mixer component by its place, not its id, so only an id other than the
    // standard one for that place is a loss.
    if (!carried.plugin && component.componentId != carried.standardId) report_.Lost("mixer component ids", owner, ownerName);
    if (!carried.name && !component.name.empty()) report_.Lost("component names", owner, ownerName);
    if (component.editorVisible || component.editorRect.left || component.editorRect.top || component.editorRect.width ||
        component.editorRect.height) {
        report_.Lost("plug-in editor state", owner, ownerName);
    }
    if (component.powered) report_.Lost("component power", owner, ownerName);
}

// Writes one rack slot as a device element with its parameters, on/off state and preset. The track
// id and the slot index together make its ids unique within the project.
void ProjectWriter::WriteDevice(const sim::Track& track, const sim::RackSlot& slot) {
    const sim::Component& component = slot.component;
    const std::string owner = "slot " + std::to_string(slot.slotIndex) + " of " + TrackRef(track.id);
    const std::string componentId = Utf8(component.componentId);
    // The fallback for an id that has none of the known prefixes: a generic Device whose name is
    // the whole component id.
    std::string_view element = "Device";
    std::string deviceName = componentId;
    for (const PluginFormat& format : kPluginFormats) {
        // The prefix picks the element and is cut from the name, so "VST:Foo" is written with the
        // name "Foo".
        if (componentId.starts_with(format.prefix)) {
            element = format.element;
            deviceName = componentId.substr(format.prefix.size());
            // An element reads back with the first prefix that names it ("VST:" as "VST2:").
            const auto first = std::find_if(std::begin(kPluginFormats), std::end(kPluginFormats),
                                            [&](const PluginFormat& other) { return other.element == format.element; });
            if (first->prefix != format.prefix) report_.Lost("component id prefixes another one stands for", owner, Utf8(component.name));
            break;
        }
    }
    XmlOut::Attributes attributes = {{"id", MakeId("device", {track.id, slot.slotIndex})}};
    if (!component.componentGuid.empty()) attributes.push_back({"deviceID", Utf8(component.componentGuid)});
    attributes.push_back({"deviceName", deviceName});
    attributes.push_back({"deviceRole", "audioFX"});
    attributes.push_back({"loaded", "true"});
    attributes.push_back({"name", Utf8(component.name)});
    xml_.Open(element, attributes);
    NoteDropped(owner, Utf8(component.name));

    // The indices actually written. It is handed to NoteComponentLosses as both the values and the
    // automation carried.
    std::set<uint32_t> carried;
    if (!component.parameters.empty() || !component.keyframes.empty()) {
        xml_.Open("Parameters");
        // The union of both maps. Automation can exist for an index without a parameter entry, and
        // its Points element still needs a parameter element to refer to.
        std::set<uint32_t> indices;
        for (const auto& [index, parameter] : component.parameters) indices.insert(index);
        for (const auto& [index, keyframes] : component.keyframes) indices.insert(index);
        for (const uint32_t index : indices) {
            // Skipped before it reaches `carried`, so NoteComponentLosses reports the value or
            // automation of that index as lost.
            if (index > static_cast<uint32_t>(INT32_MAX)) continue;  // parameterID is a signed int
            carried.insert(index);
            const std::string id = MakeId("param", {track.id, slot.slotIndex, index});
            XmlOut::Attributes parameterAttributes = {{"id", id}, {"parameterID", std::to_string(index)}};
            const auto parameter = component.parameters.find(index);
            // An index known only from its automation gets neither a name nor a value.
            if (parameter != component.parameters.end()) parameterAttributes.push_back({"name", Utf8(parameter->second.name)});
            parameterAttributes.push_back({"unit", "linear"});
            if (parameter != component.parameters.end() && parameter->second.value) {
                parameterAttributes.push_back({"value", NumberText(*parameter->second.value)});
            }
            xml_.Empty("RealParameter", parameterAttributes);
            NoteDropped(owner, Utf8(component.name));
            if (const auto keyframes = component.keyframes.find(index); keyframes != component.keyframes.end()) {
                automation_[track.id].push_back({id, keyframes->second->keyframes, false});
            }
        }
        xml_.Close();
    }
    // The session stores a bypass and the project an enabled flag, hence the inversion.
    xml_.Empty("Enabled", {{"id", MakeId("enabled", {track.id, slot.slotIndex})}, {"name", "On/Off"},
                           {"value", slot.bypassed ? "false" : "true"}});
    // The chunk goes into a file of its own in the archive, in the container that fits the plug-in
    // format. A device without a chunk gets no State element.
    if (!component.presetChunk.empty()) {
        std::string path = "plugins/" + MakeId("state", {track.id, slot.slotIndex});
        std::string bytes;
        if (element == "Vst3Plugin") {
            path += ".vstpreset";
            bytes = WrapVst3Preset(component.presetChunk, Utf8(component.componentGuid));
        } else if (element == "Vst2Plugin") {
            path += ".fxp";
            int32_t uniqueId = 0;
            try {
                // For VST2 the GUID field holds the unique id as decimal text. When it is empty,
                // not a number or out of range, std::stol throws, and the header is written with 0
                // and reported as a guess.
                uniqueId = static_cast<int32_t>(std::stol(Utf8(component.componentGuid)));
            } catch (const std::exception&) {
                report_.Guessed("VST2 unique ids (0)", owner, Utf8(component.name));
            }
            bytes = WrapFxp(component.presetChunk, uniqueId);
        } else {
            path += ".bin";
            // A device of another format keeps its chunk byte for byte, with no header around it.
            bytes.assign(component.presetChunk.begin(), component.presetChunk.end());
        }
        xml_.Empty("State", {{"path", path}});
        // The same path goes into the State element and the archive entry; if they differed, the
        // state could not be found on reading.
        stateFiles_.push_back({path, std::move(bytes)});
    }
    xml_.Close();
    // The plug-in flag tells NoteComponentLosses that the names, GUID and preset were written, so
    // no standard id is needed.
    NoteComponentLosses(component, {carried, carried, true, {}}, owner, Utf8(component.name));
    if (!slot.inputChannels.empty() || !slot.outputChannels.empty() || slot.sideChainChannels != 0) {
        report_.Lost("slot channel maps and side chains", owner, Utf8(component.name));
    }
}

// Writes one send with its levels. Their automation is queued under the sending track, so it ends
// up in that track's lanes.
void ProjectWriter::WriteSend(const sim::Track& track, const sim::SendSlot& send) {
    const std::string owner = "send " + std::to_string(send.slotIndex) + " of " + TrackRef(track.id);
    XmlOut::Attributes attributes = {{"id", MakeId("send", {track.id, send.slotIndex})}};
    // The same rule as for a track's output, except that here an id of 0 or less is reported too.
    // The send is still written, without a destination.
    if (send.outputId > 0 && channelTracks_.count(static_cast<uint32_t>(send.outputId))) {
        attributes.push_back({"destination", MakeId("channel", {send.outputId})});
    } else {
        report_.Lost("send outputs that are no track", owner);
    }
    attributes.push_back({"type", send.preFader ? "pre" : "post"});
    xml_.Open("Send", attributes);
    if (send.panComponent) {
        WriteLevel("Pan", *send.panComponent, MakeId("sendpan", {track.id, send.slotIndex}), "normalized", track.id,
                   u"sendPan", owner, {});
    }
    if (send.sendComponent) {
        WriteLevel("Volume", *send.sendComponent, MakeId("sendvolume", {track.id, send.slotIndex}), "linear", track.id,
                   u"sendComponent", owner, {});
    } else {
        // Written even when the send has no level component, so each Send holds a Volume element;
        // the missing value shows that none was stored.
        xml_.Empty("Volume", {{"unit", "linear"}});
    }
    xml_.Close();
    if (send.destComponentIndex >= 0) report_.Lost("send destination component indices", owner);
}

// Writes a keyframe list for either kind of target: a parameter by its id, or a clip expression by
// its name. An empty list still gives a Points element with its Target.
void ProjectWriter::WritePoints(const Automation& automation, const std::string& id, const std::string& name) {
    XmlOut::Attributes attributes = {{"id", id}};
    if (!name.empty()) attributes.push_back({"name", name});
    // The points of a boolean lane have no unit.
    if (!automation.boolean) attributes.push_back({"unit", "linear"});
    xml_.Open("Points", attributes);
    if (automation.target.starts_with("expression:")) {
        // 11 is the length of "expression:", so "expression:gain" leaves "gain".
        xml_.Empty("Target", {{"expression", automation.target.substr(11)}});
    } else {
        xml_.Empty("Target", {{"parameter", automation.target}});
    }
    for (const sim::Keyframe& keyframe : automation.keyframes) {
        if (automation.boolean) {
            // A keyframe at sample 24000 with value 0.5 becomes, at 48000 Hz, a point at 0.5
            // seconds with the value "true".
            xml_.Empty("BoolPoint", {{"time", SecondsText(keyframe.sampleOffset)}, {"value", keyframe.value >= 0.5f ? "true" : "false"}});
        } else {
            xml_.Empty("RealPoint", {{"interpolation", keyframe.hold ? "hold" : "linear"},
                                     {"time", SecondsText(keyframe.sampleOffset)},
                                     {"value", NumberText(keyframe.value)}});
        }
    }
    xml_.Close();
}

// Looks in the cache first, then in the file, and guesses last. Guesses are cached too, so an
// unreadable file is tried and reported once, however many clips use it. The reference returned
// stays valid, since inserting into a std::map does not move its other elements.
const MediaFormat& ProjectWriter::FormatOf(int32_t fileId, int64_t length, int channels) {
    auto known = formats_.find(fileId);
    if (known != formats_.end()) return known->second;
    const sim::MediaFile* file = nullptr;
    for (const auto& candidate : session_.files) {
        // There is no early exit, so if two files shared an id the last one would be used.
        // WriteMedia searches the same way and therefore agrees on the file.
        if (candidate->id == fileId) file = candidate.get();
    }
    std::optional<MediaFormat> format;
    if (file) {
        std::filesystem::path path = Utf8Path(Utf8(file->path));
        // Relative paths are resolved against the media folder; absolute ones are opened as they
        // are.
        if (path.is_relative()) path = Utf8Path(mediaFolder_) / path;
        format = ReadMediaFormat(path.string());
    }
    if (!format) {
        // Long enough for every clip that starts in it; the channels of its track.
        format = MediaFormat{channels > 0 ? channels : 2, sampleRate_, Seconds(length), false};
        report_.Guessed("media formats (the file cannot be read)", "file " + std::to_string(fileId),
                        file ? Utf8(file->path) : std::string());
    }
    return formats_.emplace(fileId, *format).first->second;
}

// Writes the media element inside a clip. `length` and `channels` are only passed on for FormatOf
// to fall back on.
void ProjectWriter::WriteMedia(std::string_view element, int32_t clipId, int32_t fileId, int64_t length, int channels) {
    const sim::MediaFile* file = nullptr;
    for (const auto& candidate : session_.files) {
        if (candidate->id == fileId) file = candidate.get();
    }
    // The clip keeps its media element in this case, with a guessed format and an empty path.
    if (!file) report_.Lost("clips naming no media file", ClipRef(clipId));
    const MediaFormat& format = FormatOf(fileId, length, channels);
    // The clip id is part of the media id because several clips may use one file, and an id may
    // appear only once in the document.
    xml_.Open(element, {{"id", MakeId(element == "Audio" ? "audio" : "videomedia", {clipId, fileId})},
                        {"timeUnit", "seconds"},
                        {"channels", std::to_string(format.channels)},
                        {"duration", NumberText(format.seconds)},
                        {"sampleRate", std::to_string(format.sampleRate)}});
    // The media stay outside the archive and are named by the session's own path, not by the one
    // used to open them.
    xml_.Empty("File", {{"external", "true"}, {"path", file ? Utf8(file->path) : std::string()}});
    NoteDropped("file " + std::to_string(fileId), file ? Utf8(file->path) : std::string());
    xml_.Close();
}

// Writes a clip with its times, fades, mute, media and envelopes. For a clip at sample 96000 with
// in point 24000 and duration 48000, at 48000 Hz, the time is 2, the playStart 0.5 and the
// duration 1. What the element has no room for is reported at the end by NoteClipLosses.
void ProjectWriter::WriteClip(const sim::Track& track, const sim::Clip& clip) {
    const std::string ref = ClipRef(clip.id);
    const std::string name = Utf8(clip.name);
    XmlOut::Attributes attributes = {{"time", SecondsText(clip.startPoint)},
                                     {"duration", SecondsText(clip.sourceDuration)},
                                     {"contentTimeUnit", "seconds"},
                                     {"playStart", SecondsText(clip.sourceInPoint)}};
    // The loop covers exactly the part of the source that the clip plays: with in point 24000 and
    // duration 48000 it runs from 0.5 to 1.5 seconds.
    if (clip.looped) {
        attributes.push_back({"loopStart", SecondsText(clip.sourceInPoint)});
        attributes.push_back({"loopEnd", SecondsText(clip.sourceInPoint + clip.sourceDuration)});
    }
    // The unit is written only when a fade follows that uses it.
    if (clip.fadeIn || clip.fadeOut) attributes.push_back({"fadeTimeUnit", "seconds"});
    // The project stores only the length of a fade, so a fade that starts late or ends early loses
    // its position; NoteClipLosses reports that.
    if (clip.fadeIn) attributes.push_back({"fadeInTime", SecondsText(clip.fadeIn->endPoint - clip.fadeIn->startPoint)});
    if (clip.fadeOut) attributes.push_back({"fadeOutTime", SecondsText(clip.fadeOut->endPoint - clip.fadeOut->startPoint)});
    // The mute level is turned into its opposite, an enable flag, split at 0.5. A clip with a mute
    // component but no stored value counts as enabled, and one without the component gets no
    // attribute.
    if (clip.mute) {
        const auto muted = clip.mute->parameters.find(0);
        const bool off = muted != clip.mute->parameters.end() && muted->second.value && *muted->second.value >= 0.5f;
        attributes.push_back({"enable", off ? "false" : "true"});
        if (muted != clip.mute->parameters.end() && muted->second.value && *muted->second.value != 0.0f &&
            *muted->second.value != 1.0f) {
            report_.Lost("mute levels other than 0 and 1", ref, name);
        }
    }
    attributes.push_back({"name", name});
    if (const std::string colour = ColourOfHue(clip.hue); !colour.empty()) attributes.push_back({"color", colour});
    if (clip.properties) attributes.push_back({"comment", Utf8(clip.properties->text)});
    xml_.Open("Clip", attributes);
    NoteDropped(ref, name);

    // Gain and pan travel as expression lanes beside the audio, in the clip's own time.
    struct Envelope {
        const sim::Component* component;
        std::string_view expression;
        std::u16string standardId;
    };
    std::vector<Envelope> envelopes;
    if (clip.gain) envelopes.push_back({clip.gain.get(), "gain", u"clipGain"});
    if (clip.pan) envelopes.push_back({clip.pan.get(), "pan", u"clipPan"});
    // The Lanes element is needed only when envelopes go beside the audio; without them the Audio
    // element sits directly in the clip. The matching Close below tests the same condition.
    if (!envelopes.empty()) xml_.Open("Lanes", {{"id", MakeId("cliplanes", {clip.id})}});
    // How far into the source the clip reads, in samples, which serves as the file's length if the
    // file cannot be read.
    const int64_t length = clip.sourceInPoint + clip.sourceDuration;
    WriteMedia("Audio", clip.id, clip.fileId, length, ChannelsOfType(track.channelType));
    for (const Envelope& envelope : envelopes) {
        const sim::Component& component = *envelope.component;
        Automation lane{"expression:" + std::string(envelope.expression), {}, false};
        const auto keyframes = component.keyframes.find(0);
        const auto level = component.parameters.find(0);
        const bool hasLevel = level != component.parameters.end() && level->second.value;
        if (keyframes != component.keyframes.end()) {
            lane.keyframes = keyframes->second->keyframes;
            // The level is taken back from the envelope's first point.
            if (hasLevel && (lane.keyframes.empty() || lane.keyframes.front().value != *level->second.value)) {
                report_.Lost("clip levels under an envelope", ref, name);
            }
        } else if (hasLevel) {
            lane.keyframes.push_back({*level->second.value, 0, true, false});  // a level alone: one held point
        }
        // The id is built from the expression and the clip id, so the gain and the pan of one clip
        // do not clash.
        WritePoints(lane, MakeId("clip" + std::string(envelope.expression), {clip.id}), Utf8(component.name));
        NoteDropped(ref, name);
        NoteComponentLosses(component, {{0}, {0}, false, envelope.standardId}, ref, name);
    }
    if (!envelopes.empty()) xml_.Close();
    xml_.Close();
    NoteClipLosses(clip);
}

// The shorter relative of WriteClip, without fades, loop, mute or envelopes. If the media file
// cannot be read, 2 channels are assumed.
void ProjectWriter::WriteVideoClip(const sim::VideoClip& clip) {
    const std::string ref = "video " + ClipRef(clip.id);
    const std::string name = Utf8(clip.name);
    XmlOut::Attributes attributes = {{"time", SecondsText(clip.startPoint)},
                                     {"duration", SecondsText(clip.sourceDuration)},
                                     {"contentTimeUnit", "seconds"},
                                     {"playStart", SecondsText(clip.sourceInPoint)},
                                     {"name", name}};
    if (const std::string colour = ColourOfHue(clip.hue); !colour.empty()) attributes.push_back({"color", colour});
    xml_.Open("Clip", attributes);
    NoteDropped(ref, name);
    WriteMedia("Video", clip.id, clip.fileId, clip.sourceInPoint + clip.sourceDuration, 2);
    xml_.Close();
    if (clip.format) report_.Lost("video frame formats", ref, name);
    if (clip.offline || clip.selected || clip.zOrder != 0 || clip.lockedInTime) {
        report_.Lost("clip z-order, selection, lock and offline state", ref, name);
    }
}

// Each test compares a field with its neutral value, so a plain track adds nothing to the report.
// The neutral value is not always zero: for the input and the hardware output it is -1, and for
// visibility it is true.
void ProjectWriter::NoteTrackLosses(const sim::Track& track) {
    const std::string ref = TrackRef(track.id);
    const std::string name = Utf8(track.name);
    if (track.selected || track.minimized || track.height != 0 || !track.visible || track.automationLaneOpen) {
        report_.Lost("track view state", ref, name);
    }
    if (track.recordArmed || track.monitoring || track.soloSafe) report_.Lost("record arm, monitoring and solo safe", ref, name);
    if (track.inputId != -1 || track.hardwareOutputId != -1) report_.Lost("hardware routing", ref, name);
    if (track.phaseInverted || track.sumToMono) report_.Lost("phase and sum-to-mono switches", ref, name);
    if (track.preRendered || !track.preRenderedFile.empty()) report_.Lost("pre-rendering", ref, name);
    if (track.automationMode != 0) report_.Lost("automation modes", ref, name);
    if (!track.editParameters.empty()) report_.Lost("edit parameters", ref, name);
}

// The counterpart of WriteClip: a field that WriteClip starts to write has to be taken out here,
// or it would be reported as lost although it was kept.
void ProjectWriter::NoteClipLosses(const sim::Clip& clip) {
    const std::string ref = ClipRef(clip.id);
    const std::string name = Utf8(clip.name);
    if (!clip.takes.empty()) report_.Lost("takes", ref, name);
    if (clip.stretch) report_.Lost("stretch settings", ref, name);
    if (clip.offline || clip.selected || clip.zOrder != 0 || clip.lockedInTime) {
        report_.Lost("clip z-order, selection, lock and offline state", ref, name);
    }
    if (!clip.channelSources.empty()) report_.Lost("clip channel maps", ref, name);
    if (clip.autoCrossfade || clip.crossFadeHeadClipId != 0 || clip.crossFadeTailClipId != 0) {
        report_.Lost("crossfade links", ref, name);
    }
    if (!clip.editParameters.empty()) report_.Lost("edit parameters", ref, name);
    if (clip.effectsRack) report_.Lost("clip effects racks", ref, name);
    // Either pointer may be null, for a clip without that fade.
    for (const sim::Fade* fade : {clip.fadeIn.get(), clip.fadeOut.get()}) {
        if (fade && (fade->type != 0 || fade->shape != 0 || fade->crossFadeLinkType != 0)) {
            report_.Lost("fade curve shapes", ref, name);
        }
    }
    // Fade points count from the start of the clip. In a clip of 48000 samples, a fade-out from
    // 24000 to 40000 is written as a length of 16000 and reported, since it ends before 48000.
    if ((clip.fadeIn && clip.fadeIn->startPoint != 0) || (clip.fadeOut && clip.fadeOut->endPoint != clip.sourceDuration)) {
        report_.Lost("fades that do not touch the clip's ends", ref, name);
    }
    // Only the level went into the enable flag. The empty set makes any mute automation a loss,
    // and the last argument does the same for the component's name.
    if (clip.mute) NoteComponentLosses(*clip.mute, {{0}, {}, false, u"clipMute", false}, ref, name);
}

// Reports what belongs to the session as a whole. It writes nothing to the document, so it can run
// after the last element is closed.
void ProjectWriter::NoteSessionLosses() {
    const sim::Session& session = session_;
    if (session.metronome) report_.Lost("metronome");
    for (const auto& group : session.clipGroups) {
        report_.Lost("clip groups", "clip group " + std::to_string(group->id), Utf8(group->name));
    }
    if (!session.inputDevice.empty() || !session.outputDevice.empty() || !session.inputPorts.empty() ||
        !session.outputPorts.empty()) {
        report_.Lost("audio device and its ports");
    }
    if (session.currentTime != 0 || session.selection.start != 0 || session.selection.duration != 0 ||
        session.viewState.horizontalStart != 0 || session.viewState.horizontalDuration != 0 ||
        session.viewState.trackControlsWidth != 0 || session.viewState.verticalScrollOffset != 0) {
        report_.Lost("view state (current time, selection, scroll and zoom)");
    }
    const sim::TimeFormat& format = session.timeFormat;
    if (format.code != 0 || format.timeCodeFrameRate != 0 || format.ntsc || format.dropFrame ||
        format.customFrameRate != 0 || session.smpteStart != 0 || session.linkToDefaultTimeSettings) {
        report_.Lost("time format and SMPTE start");
    }
    if (session.mixingOptions.logarithmicPanMode || session.mixingOptions.panPower != 0.0) report_.Lost("mixing options");
    if (!session.xmpMetadata.empty()) report_.Lost("XMP packet");
    if (session.channelType != 0 || session.bitDepth != 0 || session.duration != 0) {
        report_.Lost("session channel type, bit depth and length");
    }
    // A media file reaches the project only through the clips that name it, so the ids in use are
    // gathered first from audio and video tracks alike.
    std::set<int32_t> used;
    for (const auto& track : session.tracks) {
        for (const auto& clip : track->clips) used.insert(clip->fileId);
    }
    for (const auto& track : session.videoTracks) {
        for (const auto& clip : track->clips) used.insert(clip->fileId);
    }
    for (const auto& file : session.files) {
        const std::string ref = "file " + std::to_string(file->id);
        if (!used.count(file->id)) report_.Lost("media files no clip uses", ref, Utf8(file->path));
        if (!file->recoveryId.empty() || !file->mediaHandler.empty() || !file->importerPrivateSettings.empty()) {
            report_.Lost("media file recovery ids, handlers and importer settings", ref, Utf8(file->path));
        }
    }
}

// Builds the second document with an XmlOut of its own, which has its own flag for dropped
// characters, so NoteDropped cannot be used here. The title is written even when the session name
// is empty.
std::string ProjectWriter::WriteMetadata() {
    XmlOut metadata;
    metadata.Open("MetaData");
    metadata.TextElement("Title", Utf8(session_.name));
    if (metadata.TakeDropped()) report_.Lost("characters XML 1.0 cannot hold", "session", Utf8(session_.name));
    // The property keys that found an element; those not in it are reported in the last loop.
    std::set<std::string> carried;
    if (session_.properties) {
        // Follows the order of the field table rather than that of the session's properties, so
        // the elements come out in the same order for every session.
        for (const MetadataField& field : kMetadataFields) {
            const sim::Property* property = session_.properties->Find(qelcore::utility::UTF8to16(std::string(field.property)));
            if (!property) continue;
            metadata.TextElement(field.element, Utf8(property->value));
            if (metadata.TakeDropped()) report_.Lost("characters XML 1.0 cannot hold", "property " + std::string(field.property));
            carried.insert(std::string(field.property));
        }
        for (const sim::Property& property : session_.properties->entries) {
            if (!carried.count(Utf8(property.key))) {
                // The key is free text from the session, so it goes into the report as JSON text.
                report_.Lost("properties without a metadata field", "property " + JsonText(Utf8(property.key)));
            }
        }
    }
    metadata.Close();
    return metadata.Finish();
}

}  // namespace

// Uses a new writer for each call, so nothing carries over from one conversion to the next.
std::vector<ZipEntry> WriteDawProject(const sim::Session& session, const std::string& mediaFolder,
                                      ConversionReport& report) {
    return ProjectWriter(session, mediaFolder, report).Write();
}

}  // namespace vspl::tool

/*
 * Opens a DAWproject archive, checks its XML entries against their schemas where these exist, and
 * fills a session from the parsed documents. ReadDawProject holds the archive and the Xerces
 * lifetime; a ProjectReader walks the tree in a fixed order: ids and sample rates, transport,
 * structure, then arrangement. The order counts, since later steps look up by element id what
 * earlier ones recorded: clips need their tracks, points their parameters, times the sample rate
 * and tempo. What a session cannot hold goes to the ConversionReport and reading goes on, while a
 * media file missing from the archive makes the read fail.
 */
#include "tools/dawproject_read.h"

#include <stdlib.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "host/qelcore.h"
#include "hostsim/session.h"
#include "tools/command.h"
#include "tools/dawproject_common.h"
#include "tools/plugin_state.h"
#include "tools/schema_validation.h"
#include "tools/utf8_path.h"
#include "tools/zip_archive.h"

namespace vspl::tool {

// The build can supply the folder through the macro; Convert asks for it only when --schemas is
// not given.
std::string DefaultDawProjectSchemas() {
#ifdef VMTX_DAWPROJECT_SCHEMAS
    return VMTX_DAWPROJECT_SCHEMAS;
#else
    return {};
#endif
}

namespace {

using namespace xercesc;

std::u16string U16(const std::string& text) { return qelcore::utility::UTF8to16(text); }

std::string Utf8(const XMLCh* text) {
    if (!text) return {};
    // The transcoder owns its buffer and frees it on return, so the text is copied into the
    // result.
    TranscodeToStr utf8(text, "UTF-8");
    return reinterpret_cast<const char*>(utf8.str());
}

// An ASCII name as Xerces' text.
class Name {
public:
    // transcode allocates the text and works in the local code page, which is why it is kept to
    // the ASCII names written in this code.
    explicit Name(const char* text) : text_(XMLString::transcode(text)) {}
    ~Name() { XMLString::release(&text_); }
    // A copy would release the same buffer a second time.
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    const XMLCh* get() const { return text_; }

private:
    XMLCh* text_;
};

std::string TagOf(const DOMElement* element) { return Utf8(element->getTagName()); }

bool Has(const DOMElement* element, const char* attribute) {
    return element->hasAttribute(Name(attribute).get());
}

// Xerces gives an empty text for an attribute that is not there, so a caller that must tell absent
// from empty asks Has first.
std::string Attribute(const DOMElement* element, const char* attribute) {
    return Utf8(element->getAttribute(Name(attribute).get()));
}

std::optional<double> Number(const DOMElement* element, const char* attribute) {
    if (!Has(element, attribute)) return std::nullopt;
    const std::string text = Attribute(element, attribute);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "12" is read, while "12 dB" counts as no value, just like
    // a missing attribute.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<bool> Boolean(const DOMElement* element, const char* attribute) {
    if (!Has(element, attribute)) return std::nullopt;
    const std::string text = Attribute(element, attribute);
    // A text other than "true" or "1" reads as false; only a missing attribute gives nothing, and
    // callers choose its default with value_or.
    return text == "true" || text == "1";
}

// The element children of `element`, optionally only those named `tag`.
std::vector<const DOMElement*> Children(const DOMElement* element, std::string_view tag = {}) {
    std::vector<const DOMElement*> children;
    // A null element has no children, so calls such as Children(Child(project, "Structure")) need
    // no check for a missing element.
    for (const DOMElement* child = element ? element->getFirstElementChild() : nullptr; child;
         child = child->getNextElementSibling()) {
        if (tag.empty() || TagOf(child) == tag) children.push_back(child);
    }
    return children;
}

const DOMElement* Child(const DOMElement* element, std::string_view tag) {
    const auto children = Children(element, tag);
    return children.empty() ? nullptr : children.front();
}

// Records parse errors instead of throwing, as HandlerBase does by default for a fatal one. The
// parser therefore returns normally, and the caller has to look at first() before it uses the
// document.
class ErrorCollector final : public HandlerBase {
public:
    void error(const SAXParseException& error) override { Note(error); }
    void fatalError(const SAXParseException& error) override { Note(error); }
    const std::string& first() const { return first_; }

private:
    void Note(const SAXParseException& error) {
        // Later errors often follow from the first, so that one alone is kept, as "line:column:
        // message".
        if (first_.empty()) {
            first_ = std::to_string(error.getLineNumber()) + ":" + std::to_string(error.getColumnNumber()) + ": " +
                     Utf8(error.getMessage());
        }
    }
    std::string first_;
};

// A parameter element the automation may name: the component and index it
// became, and the range a normalised value is taken from.
struct ParameterTarget {
    // Points into the session. The component has to stay where it is until the arrangement is
    // read, because ReadPoints writes through this pointer.
    sim::Component* component = nullptr;
    uint32_t index = 0;
    double minimum = 0.0;
    double maximum = 1.0;
    // When set, ReadPoints maps a value to (value - minimum) / (maximum - minimum). ReadLevel sets
    // it only for unequal limits, so the divisor is not zero.
    bool normalized = false;
    // Names the place in report entries, such as "slot 0 of track 3".
    std::string owner;
};

// Holds references to the archive, source, session and report, which must outlive it. Its maps and
// counters are not reset, so one reader serves one project.
class ProjectReader {
public:
    ProjectReader(const ZipReader& archive, const DawProjectSource& source, std::filesystem::path projectFolder,
                  sim::Session& session, ConversionReport& report)
        : archive_(archive), source_(source), projectFolder_(std::move(projectFolder)), session_(session), report_(report) {}

    bool Read(const DOMElement* project, const DOMElement* metadata, std::string& error);

private:
    void ScanIds(const DOMElement* element);
    void ReadTransport(const DOMElement* transport);
    void ReadStructureTrack(const DOMElement* track, bool nested);
    sim::Track& ReadChannel(const DOMElement* channel, const DOMElement* track, bool group);
    void ReadDevice(sim::Track& track, const DOMElement* device, uint32_t position);
    void ReadSend(sim::Track& track, const DOMElement* send, uint32_t position);
    void ReadLevel(sim::Component& component, const DOMElement* parameter, const std::string& owner, bool boolean);
    void ReadLanes(const DOMElement* lanes, std::string trackRef, std::string timeUnit);
    void ReadClip(const DOMElement* clip, const std::string& trackRef, const std::string& timeUnit);
    void ReadPoints(const DOMElement* points, const std::string& timeUnit, sim::Component* expressionComponent);
    bool ReadMetadata(const DOMElement* metadata);
    int32_t FileFor(const DOMElement* media, std::optional<int64_t> wantedId);
    bool ReadState(const DOMElement* state, sim::Component& component, const std::string& owner);

    // Turns a time into samples: 4 beats at 120 bpm are 2 seconds, or 96000 samples at 48000. A
    // unit other than "seconds" counts as beats. One tempo serves the whole project, so both the
    // session's sample rate and the transport must be read before the first call.
    int64_t Samples(double value, const std::string& unit) {
        double seconds = value;
        if (unit != "seconds") {
            // The guess matters only if a position in beats turns up, so it is noted here, once,
            // and not when the tempo is found missing.
            if (!tempoKnown_ && !tempoGuessNoted_) {
                report_.Guessed("tempo for positions in beats (120 bpm)");
                tempoGuessNoted_ = true;
            }
            seconds = value * 60.0 / beatsPerMinute_;
        }
        return std::llround(seconds * session_.sampleRate);
    }

    const ZipReader& archive_;
    const DawProjectSource& source_;
    std::filesystem::path projectFolder_;
    sim::Session& session_;
    ConversionReport& report_;
    // Set by FileFor alone and not cleared again: once it holds text, Read fails.
    std::string error_;
    double beatsPerMinute_ = 120.0;
    bool tempoKnown_ = false;
    bool tempoGuessNoted_ = false;
    // These counters hand out ids to elements that carry none of their own; ScanIds first raises
    // them above the ids in use. Audio and video tracks draw from the same one.
    int64_t nextTrackId_ = 1;
    int64_t nextClipId_ = 1;
    int64_t nextFileId_ = 1;
    uint32_t nextIndex_ = 0;
    std::map<std::string, sim::Track*> tracksByRef_;  // track and channel element ids
    std::map<std::string, sim::VideoTrack*> videoTracksByRef_;
    std::map<std::string, uint32_t> channelOwners_;  // channel id -> track id
    // Routings wait here until the whole structure is read, since a track may name a channel that
    // comes later. The pointers stay in use until then, so adding tracks or send slots must not
    // move earlier ones.
    std::vector<std::pair<sim::Track*, std::string>> destinations_;
    std::vector<std::pair<sim::SendSlot*, std::string>> sendDestinations_;
    std::map<std::string, ParameterTarget> parameters_;
    std::map<std::string, int32_t> filesByPath_;
    std::map<int, int> sampleRates_;  // of the audio files: the session takes the most common
};

// Walks the whole tree before the session gets its first object. With "track3" and "track7" in the
// project, the next new track id is 8, so it cannot clash with an id that is read later.
void ProjectReader::ScanIds(const DOMElement* element) {
    const std::string id = Attribute(element, "id");
    for (const char* prefix : {"track", "video"}) {
        // An id such as "videomedia2_5" does not pass for a "video" id: ParseId takes the "m" as a
        // sign and then finds no digit.
        if (const auto numbers = ParseId(id, prefix); numbers.size() == 1) nextTrackId_ = std::max(nextTrackId_, numbers[0] + 1);
    }
    for (const char* prefix : {"audio", "videomedia"}) {
        // The first number is the clip's id and the second the file's, as ReadClip takes them
        // apart.
        if (const auto numbers = ParseId(id, prefix); numbers.size() == 2) {
            nextClipId_ = std::max(nextClipId_, numbers[0] + 1);
            nextFileId_ = std::max(nextFileId_, numbers[1] + 1);
        }
    }
    if (TagOf(element) == "Audio") {
        // Counts Audio elements, not files: a file used by three clips has three votes.
        if (const auto rate = Number(element, "sampleRate"); rate && *rate > 0) ++sampleRates_[static_cast<int>(*rate)];
    }
    for (const DOMElement* child : Children(element)) ScanIds(child);
}

bool ProjectReader::Read(const DOMElement* project, const DOMElement* metadata, std::string& error) {
    ScanIds(project);
    int mostCommon = 0;
    for (const auto& [rate, count] : sampleRates_) {
        // The map runs from low to high and only a larger count replaces the choice, so on a tie
        // the lower rate wins: two at 44100 and two at 48000 give 44100.
        if (!mostCommon || count > sampleRates_[mostCommon]) mostCommon = rate;
    }
    // Set before positions are read, because Samples multiplies by it.
    session_.sampleRate = mostCommon ? mostCommon : 48000;
    report_.Guessed(mostCommon ? "session sample rate (that of the audio files)" : "session sample rate (48000)");

    // The tempo has to be known before clips and points turn beats into samples.
    ReadTransport(Child(project, "Transport"));
    for (const DOMElement* element : Children(Child(project, "Structure"))) {
        if (TagOf(element) == "Track") {
            ReadStructureTrack(element, false);
        } else if (TagOf(element) == "Channel") {
            // A channel directly under Structure has no track element around it, so it supplies
            // the id, name and colour itself.
            ReadChannel(element, nullptr, false);
        }
    }
    for (const auto& [track, ref] : destinations_) {
        const auto owner = channelOwners_.find(ref);
        // A destination that names no channel read above leaves the output as AddTrack made it.
        if (owner != channelOwners_.end()) track->outputTrackId = static_cast<int32_t>(owner->second);
    }
    for (const auto& [send, ref] : sendDestinations_) {
        const auto owner = channelOwners_.find(ref);
        if (owner != channelOwners_.end()) send->outputId = static_cast<int32_t>(owner->second);
    }
    // Comes after the structure, which fills the maps of tracks and parameters that clips and
    // points are looked up in.
    if (const DOMElement* arrangement = Child(project, "Arrangement")) {
        for (const DOMElement* element : Children(arrangement)) {
            const std::string tag = TagOf(element);
            if (tag == "Lanes") {
                // Beats are the unit when the outermost Lanes names none; inner elements inherit
                // it.
                ReadLanes(element, Attribute(element, "track"), Has(element, "timeUnit") ? Attribute(element, "timeUnit") : "beats");
            } else if (tag == "Markers") {
                report_.Lost("markers", "", std::to_string(Children(element, "Marker").size()) + " markers");
            } else if (tag == "TempoAutomation") {
                report_.Lost("tempo automation");
            } else if (tag == "TimeSignatureAutomation") {
                report_.Lost("time signature changes");
            }
        }
    }
    // An empty Scenes element holds nothing to lose and is not reported.
    if (const DOMElement* scenes = Child(project, "Scenes"); scenes && !Children(scenes).empty()) {
        report_.Lost("clip launcher scenes and slots");
    }
    if (metadata) ReadMetadata(metadata);
    error = error_;
    return error_.empty();
}

void ProjectReader::ReadTransport(const DOMElement* transport) {
    if (const DOMElement* tempo = Child(transport, "Tempo")) {
        if (auto value = Number(tempo, "value")) {
            const auto minimum = Number(tempo, "min"), maximum = Number(tempo, "max");
            if (Attribute(tempo, "unit") == "normalized" && minimum && maximum) *value = *minimum + *value * (*maximum - *minimum);
            // A tempo of zero or less would spoil the division in Samples, so it is passed over:
            // the 120 bpm stay, and count as a guess.
            if (*value > 0) {
                beatsPerMinute_ = *value;
                tempoKnown_ = true;
                session_.tempo.beatsPerMinute = *value;
            }
        }
    }
    if (const DOMElement* signature = Child(transport, "TimeSignature")) {
        // A missing or unreadable number is stored as 0.
        session_.tempo.beatsPerBar = static_cast<int32_t>(Number(signature, "numerator").value_or(0));
        session_.tempo.noteLength = static_cast<int32_t>(Number(signature, "denominator").value_or(0));
    }
}

// Makes the session's track for one Track element and then goes through the tracks inside it.
// Folders are flattened: a folder with a channel becomes a bus, one without leaves no track, and
// the inner tracks follow side by side.
void ProjectReader::ReadStructureTrack(const DOMElement* track, bool nested) {
    const std::string id = Attribute(track, "id");
    // The spaces at both ends allow a search for the whole word: "audio video" contains " video ",
    // while "videos" does not.
    const std::string contentType = " " + Attribute(track, "contentType") + " ";
    const DOMElement* channel = Child(track, "Channel");
    const std::vector<const DOMElement*> children = Children(track, "Track");
    // A track with a channel goes to the mixer even if it carries video, and then its id is not
    // among the video tracks.
    if (contentType.find(" video ") != std::string::npos && !channel) {
        const auto numbers = ParseId(id, "video");
        // The id written in the element wins, so "video4" becomes track 4; another form of id gets
        // the next free number.
        sim::VideoTrack& video = session_.AddVideoTrack(static_cast<uint32_t>(numbers.size() == 1 ? numbers[0] : nextTrackId_++));
        video.name = U16(Attribute(track, "name"));
        if (const auto hue = HueOfColour(Attribute(track, "color"))) video.hue = *hue;
        videoTracksByRef_[id] = &video;
    } else if (channel) {
        // A track that has tracks inside is passed on as a group, which makes it a bus unless its
        // role is master.
        sim::Track& made = ReadChannel(channel, track, !children.empty());
        tracksByRef_[id] = &made;
    } else if (children.empty()) {
        // Without a channel and without inner tracks nothing is left to make a session track from.
        report_.Lost("tracks without a channel", id, Attribute(track, "name"));
    }
    if (nested && children.empty()) return;
    for (const DOMElement* child : children) ReadStructureTrack(child, true);
    if (!children.empty()) report_.Lost("track folders (their tracks are kept, side by side)", id, Attribute(track, "name"));
}

sim::Track& ProjectReader::ReadChannel(const DOMElement* channel, const DOMElement* track, bool group) {
    // `track` is null for a channel that stands alone; the id, name and colour are then the
    // channel's own.
    const std::string trackRef = track ? Attribute(track, "id") : Attribute(channel, "id");
    const auto numbers = ParseId(trackRef, "track");
    sim::Track& made = session_.AddTrack(static_cast<uint32_t>(numbers.size() == 1 ? numbers[0] : nextTrackId_++));
    const std::string ref = "track " + std::to_string(made.id);
    const DOMElement* named = track ? track : channel;
    made.name = U16(Attribute(named, "name"));
    if (const auto hue = HueOfColour(Attribute(named, "color"))) made.hue = *hue;
    made.index = nextIndex_++;
    made.visible = true;
    const std::string role = Attribute(channel, "role");
    // The master role is tested first, so a master that also groups tracks stays the master. A
    // channel with no listed role and no inner tracks is an audio track, the one kind ReadClip
    // accepts for audio clips.
    made.kind = role == "master" ? sim::kMasterTrack : role == "effect" || role == "submix" || role == "vca" || group
                                                              ? sim::kBusTrack
                                                              : sim::kAudioTrack;
    if (role == "vca") report_.Lost("VCA channels (read as bus tracks)", ref, Attribute(named, "name"));
    made.channelType = TypeOfChannels(static_cast<int>(Number(channel, "audioChannels").value_or(0)));
    made.solo = Boolean(channel, "solo").value_or(false);
    // Destinations name channels, not tracks, so the channel's id is kept with the track id that
    // Read later writes into the routing.
    channelOwners_[Attribute(channel, "id")] = made.id;
    // Lanes may name the channel as well as the track, so both ids lead here; ReadStructureTrack
    // adds the track's.
    tracksByRef_[Attribute(channel, "id")] = &made;
    if (Has(channel, "destination")) destinations_.push_back({&made, Attribute(channel, "destination")});

    uint32_t position = 0;
    // The position also counts devices that ReadDevice leaves out: a plug-in after a built-in
    // equaliser gets slot 1, not 0, unless its own id names a slot.
    for (const DOMElement* device : Children(Child(channel, "Devices"))) ReadDevice(made, device, position++);
    if (const DOMElement* mute = Child(channel, "Mute")) {
        sim::Component& component = made.EnsureMute();
        component.componentId = u"trackMute";
        ReadLevel(component, mute, ref, true);
    }
    if (const DOMElement* pan = Child(channel, "Pan")) {
        sim::Component& component = made.EnsurePan();
        component.componentId = u"trackPan";
        ReadLevel(component, pan, ref, false);
    }
    // Sends count from 0 again, apart from the devices.
    position = 0;
    for (const DOMElement* send : Children(Child(channel, "Sends"), "Send")) ReadSend(made, send, position++);
    if (const DOMElement* volume = Child(channel, "Volume")) {
        sim::Component& component = made.EnsureFader();
        component.componentId = u"trackFader";
        ReadLevel(component, volume, ref, false);
    }
    return made;
}

// A level parameter (volume, pan, mute) as parameter 0 of a mixer component,
// named by the element's name. Decibels become a linear gain.
void ProjectReader::ReadLevel(sim::Component& component, const DOMElement* parameter, const std::string& owner,
                              bool boolean) {
    component.name = U16(Attribute(parameter, "name"));
    ParameterTarget target{&component, 0, 0.0, 1.0, false, owner};
    const std::string unit = Attribute(parameter, "unit");
    const auto minimum = Number(parameter, "min"), maximum = Number(parameter, "max");
    // Equal limits would make the divisor below zero; such a parameter is then read as it stands.
    if (unit == "normalized" && minimum && maximum && *maximum != *minimum) {
        target = {&component, 0, *minimum, *maximum, true, owner};
    }
    std::optional<double> value;
    if (boolean) {
        // A mute that is on is stored as 1, off as 0.
        if (const auto on = Boolean(parameter, "value")) value = *on ? 1.0 : 0.0;
    } else {
        value = Number(parameter, "value");
        if (value && target.normalized) *value = (*value - target.minimum) / (target.maximum - target.minimum);
        // 0 dB becomes 1 and -20 dB becomes 0.1. The unit is a single text, so this never follows
        // the scaling above.
        if (value && unit == "decibel") *value = std::pow(10.0, *value / 20.0);
    }
    // Without a readable value the parameter stays unset, and ReadPoints can later give it the
    // value of its first point.
    if (value) component.parameters[0].value = static_cast<float>(*value);
    // This entry is how automation finds the parameter again by its element id.
    if (Has(parameter, "id")) parameters_[Attribute(parameter, "id")] = target;
}

// Adds one plug-in to the track's effects rack. The tests that leave a device out come before
// AddSlot, so a lost device leaves no empty slot behind.
void ProjectReader::ReadDevice(sim::Track& track, const DOMElement* device, uint32_t position) {
    const std::string tag = TagOf(device);
    const std::string ref = "track " + std::to_string(track.id);
    std::string prefix;
    // A plain Device is accepted as well, but has no format prefix in its component id.
    bool known = tag == "Device";
    for (const PluginFormat& format : kPluginFormats) {
        if (tag == format.element) {
            // Two formats share the element "Vst2Plugin"; the first in the table wins, so its
            // component ids start with "VST2:" and not "VST:".
            if (prefix.empty()) prefix = format.prefix;
            known = true;
        }
    }
    // The name given to this use of the plug-in comes first; the plug-in's own name stands in when
    // that is empty.
    const std::string name = Attribute(device, "name").empty() ? Attribute(device, "deviceName") : Attribute(device, "name");
    if (!known) {
        report_.Lost("built-in devices (equalisers, compressors, gates, limiters)", ref, name);
        return;
    }
    const std::string role = Attribute(device, "deviceRole");
    // The rack takes audio effects; instruments and note effects are reported instead.
    if (role == "instrument" || role == "noteFX") {
        report_.Lost(role == "instrument" ? "instruments" : "note effects", ref, name);
        return;
    }
    sim::RackSlot& slot = track.EnsureEffectsRack().AddSlot();
    const auto numbers = ParseId(Attribute(device, "id"), "device");
    // In "device3_0" the second number is the slot. An id of another form falls back to the
    // position in the chain.
    slot.slotIndex = static_cast<uint32_t>(numbers.size() == 2 ? numbers[1] : position);
    sim::Component& component = slot.component;
    component.componentId = U16(prefix + Attribute(device, "deviceName"));
    component.name = U16(name);
    component.componentGuid = U16(Attribute(device, "deviceID"));
    const std::string owner = "slot " + std::to_string(slot.slotIndex) + " of " + ref;
    for (const DOMElement* parameter : Children(Child(device, "Parameters"))) {
        const std::string parameterTag = TagOf(parameter);
        const auto index = Number(parameter, "parameterID");
        // The parameter id becomes the index in the component, so a parameter with none, or a
        // negative one, has no place to go.
        if (!index || *index < 0 || parameterTag == "TimeSignatureParameter") {
            report_.Lost("device parameters without a parameter id", owner, name);
            continue;
        }
        sim::Parameter& made = component.parameters[static_cast<uint32_t>(*index)];
        // The name is stored even if the value turns out to be missing; the value then stays
        // unset.
        made.name = U16(Attribute(parameter, "name"));
        if (parameterTag == "BoolParameter") {
            if (const auto on = Boolean(parameter, "value")) made.value = *on ? 1.0f : 0.0f;
        } else if (const auto value = Number(parameter, "value")) {
            made.value = static_cast<float>(*value);
        }
        if (Has(parameter, "id")) {
            // Device parameters are taken unscaled, both here and for their automation, hence the
            // range 0 to 1 with `normalized` off.
            parameters_[Attribute(parameter, "id")] = {&component, static_cast<uint32_t>(*index), 0.0, 1.0, false, owner};
        }
    }
    // A device without an Enabled element, or without a readable value in it, counts as switched
    // on.
    if (const DOMElement* enabled = Child(device, "Enabled")) slot.bypassed = !Boolean(enabled, "value").value_or(true);
    if (const DOMElement* state = Child(device, "State")) ReadState(state, component, owner);
}

// Fetches the plug-in's state from the archive or, if marked external, from disk. A state that
// cannot be had costs only itself: the loss is reported and the slot stays, without a preset
// chunk.
bool ProjectReader::ReadState(const DOMElement* state, sim::Component& component, const std::string& owner) {
    const std::string path = Attribute(state, "path");
    std::string bytes;
    std::string problem;
    if (Boolean(state, "external").value_or(false)) {
        std::filesystem::path file = Utf8Path(path);
        // Relative paths count from the folder that holds the archive, not from the working
        // directory.
        if (file.is_relative()) file = projectFolder_ / file;
        std::error_code failed;
        const auto size = std::filesystem::file_size(file, failed);
        // The size is checked before the file is read, so a huge one is not taken into memory. The
        // archive branch passes the same bound to Read.
        if (failed || size > kStateLimit) {
            report_.Lost("plug-in states that cannot be read", owner, path);
            return false;
        }
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (!archive_.Read(path, kStateLimit, bytes, problem)) {
        report_.Lost("plug-in states that cannot be read", owner, path);
        return false;
    }
    component.presetChunk = UnwrapState(bytes);
    return true;
}

void ProjectReader::ReadSend(sim::Track& track, const DOMElement* send, uint32_t position) {
    sim::SendSlot& slot = track.EnsureSendList().AddSlot();
    const auto numbers = ParseId(Attribute(send, "id"), "send");
    // "send3_1" is slot 1; otherwise the place among the channel's sends is used.
    slot.slotIndex = static_cast<uint32_t>(numbers.size() == 2 ? numbers[1] : position);
    const std::string owner = "send " + std::to_string(slot.slotIndex) + " of track " + std::to_string(track.id);
    slot.preFader = Attribute(send, "type") == "pre";
    // The channel named may not have been read yet, so Read resolves this after the structure.
    if (Has(send, "destination")) sendDestinations_.push_back({&slot, Attribute(send, "destination")});
    if (const DOMElement* pan = Child(send, "Pan")) {
        sim::Component& component = slot.EnsurePanComponent();
        component.componentId = u"sendPan";
        ReadLevel(component, pan, owner, false);
    }
    if (const DOMElement* volume = Child(send, "Volume")) {
        sim::Component& component = slot.EnsureSendComponent();
        component.componentId = u"sendComponent";
        ReadLevel(component, volume, owner, false);
    }
    // Only an Enable that says false is reported. The send itself is kept with its levels.
    if (const DOMElement* enable = Child(send, "Enable"); enable && !Boolean(enable, "value").value_or(true)) {
        report_.Lost("switched-off sends", owner);
    }
}

// The track and the time unit are inherited from the element around and replaced by the element's
// own attributes. They are passed by value, so a change holds for this level and those below, not
// for the lanes that follow.
void ProjectReader::ReadLanes(const DOMElement* lanes, std::string trackRef, std::string timeUnit) {
    if (Has(lanes, "track")) trackRef = Attribute(lanes, "track");
    if (Has(lanes, "timeUnit")) timeUnit = Attribute(lanes, "timeUnit");
    for (const DOMElement* element : Children(lanes)) {
        const std::string tag = TagOf(element);
        const std::string unit = Has(element, "timeUnit") ? Attribute(element, "timeUnit") : timeUnit;
        if (tag == "Lanes") {
            ReadLanes(element, trackRef, timeUnit);
        } else if (tag == "Clips") {
            // A Clips element may name a track of its own, which then wins over that of its lanes.
            for (const DOMElement* clip : Children(element, "Clip")) ReadClip(clip, Has(element, "track") ? Attribute(element, "track") : trackRef, unit);
        } else if (tag == "Points") {
            // The null component says that the points name their parameter themselves, by element
            // id.
            ReadPoints(element, unit, nullptr);
        } else if (tag == "Notes") {
            report_.Lost("notes", trackRef);
        } else if (tag == "ClipSlot") {
            report_.Lost("clip launcher scenes and slots", trackRef);
        } else if (tag == "markers") {
            report_.Lost("markers", trackRef);
        } else {
            report_.Lost("media outside clips and warped lanes", trackRef);
        }
    }
}

// Answers the session file id for a media element, making the file on first use. A file missing
// from the archive is an error that ends the conversion, while a missing external one is only
// reported and its path kept.
int32_t ProjectReader::FileFor(const DOMElement* media, std::optional<int64_t> wantedId) {
    const DOMElement* file = Child(media, "File");
    std::string path = Attribute(file, "path");
    if (!Boolean(file, "external").value_or(false)) {
        // Held in the archive: extracted, under its own name, into the media folder.
        if (!IsSafeEntryName(path) || !archive_.Has(path)) {
            error_ = "the project names the media file \"" + path + "\", which the archive does not hold";
            return 0;
        }
        // Convert names no folder when OUT is standard output, so there is nowhere to put the
        // file.
        if (source_.extractFolder.empty()) {
            error_ = "the project holds its media file \"" + path + "\" in the archive, which needs an output file";
            return 0;
        }
        const std::string target = Utf8Name(Utf8Path(source_.extractFolder) / Utf8Path(path));
        std::error_code failed;
        // Several clips may use one file; it is extracted for the first and found here for the
        // rest.
        if (!std::filesystem::exists(Utf8Path(target), failed)) {
            std::string problem;
            if (!archive_.Extract(path, kMediaLimit, target, problem)) {
                error_ = problem;
                return 0;
            }
        }
        // The session gets the path under the final media folder although the file now lies in the
        // temporary one; ToVmtx renames the folder once the session is written.
        path = Utf8Name(Utf8Path(source_.mediaFolder) / Utf8Path(path));
    } else {
        // `onDisk` serves the check alone. The session stores the path as the project writes it.
        std::filesystem::path onDisk = Utf8Path(path);
        if (onDisk.is_relative()) onDisk = projectFolder_ / onDisk;
        std::error_code failed;
        if (!std::filesystem::exists(onDisk, failed)) {
            report_.Lost("external media files that do not exist (kept as missing)", "file " + path);
        }
    }
    // Clips that use the same path share one file entry, whatever ids their elements ask for.
    if (const auto known = filesByPath_.find(path); known != filesByPath_.end()) return known->second;
    // The wanted id is taken only if free. If "audio1_2" and "audio5_2" name different files, the
    // first becomes file 2 and the second gets a new id.
    int32_t id = static_cast<int32_t>(wantedId && !session_.FindFile(static_cast<int32_t>(*wantedId)) ? *wantedId : nextFileId_++);
    sim::MediaFile& made = session_.AddFile(id);
    made.path = U16(path);
    filesByPath_[path] = id;
    return id;
}

// Makes one audio or video clip from a Clip element. The media may stand directly in the clip,
// inside its Lanes next to clip automation, or inside Warps. Times use three units: the lane's for
// position and length, the content's for the source offset and automation, and the fades' own.
void ProjectReader::ReadClip(const DOMElement* clip, const std::string& trackRef, const std::string& timeUnit) {
    const std::string name = Attribute(clip, "name");
    const DOMElement* content = Child(clip, "Audio");
    const DOMElement* video = Child(clip, "Video");
    const DOMElement* lanes = Child(clip, "Lanes");
    if (!content && !video && lanes) {
        content = Child(lanes, "Audio");
        video = Child(lanes, "Video");
    }
    if (const DOMElement* warps = Child(clip, "Warps"); warps && !content) {
        // The audio is kept and played unstretched; the markers are reported as lost.
        content = Child(warps, "Audio");
        report_.Lost("warp markers (time stretching)", trackRef, name);
    }
    if (!content && !video) {
        // The first child decides which kind of loss is reported.
        const DOMElement* inner = Children(clip).empty() ? nullptr : Children(clip).front();
        const std::string tag = inner ? TagOf(inner) : "";
        report_.Lost(tag == "Notes" ? "notes" : tag == "Clips" ? "nested clips" : "clips without audio or video", trackRef, name);
        return;
    }
    const std::string contentUnit = Has(clip, "contentTimeUnit") ? Attribute(clip, "contentTimeUnit") : timeUnit;
    const std::string fadeUnit = Has(clip, "fadeTimeUnit") ? Attribute(clip, "fadeTimeUnit") : timeUnit;
    const DOMElement* media = content ? content : video;
    // "audio4_2" stands for clip 4 on file 2, so both ids survive a round trip; another form gets
    // new ones.
    const auto numbers = ParseId(Attribute(media, "id"), content ? "audio" : "videomedia");
    const int64_t clipId = numbers.size() == 2 ? numbers[0] : nextClipId_++;
    const int32_t fileId = FileFor(media, numbers.size() == 2 ? std::optional<int64_t>(numbers[1]) : std::nullopt);
    // FileFor has failed and its 0 is no file id. The error stays set, so later clips end here
    // too.
    if (!error_.empty()) return;
    const int64_t start = Samples(Number(clip, "time").value_or(0.0), timeUnit);
    const int64_t playStart = Samples(Number(clip, "playStart").value_or(0.0), contentUnit);
    int64_t duration = 0;
    if (const auto length = Number(clip, "duration")) {
        duration = Samples(*length, timeUnit);
    } else {
        // A clip without a length runs from playStart to the end of its media: 10 seconds of media
        // with playStart at 2 seconds give 480000 - 96000 = 384000 samples at 48000.
        duration = Samples(Number(media, "duration").value_or(0.0), Attribute(media, "timeUnit") == "beats" ? "beats" : "seconds") - playStart;
    }
    const std::optional<double> hue = HueOfColour(Attribute(clip, "color"));

    if (video) {
        // A video track that has a channel is not in this map, so its video clips are reported as
        // lost.
        const auto found = videoTracksByRef_.find(trackRef);
        if (found == videoTracksByRef_.end()) {
            report_.Lost("video clips outside video tracks", trackRef, name);
            return;
        }
        sim::VideoClip& made = found->second->AddClip(static_cast<int32_t>(clipId));
        made.fileId = fileId;
        made.startPoint = start;
        made.sourceInPoint = playStart;
        made.sourceDuration = duration;
        made.name = U16(name);
        if (hue) made.hue = *hue;
        return;
    }
    const auto found = tracksByRef_.find(trackRef);
    // Buses and the master hold no clips in this conversion, even if their lanes do.
    if (found == tracksByRef_.end() || found->second->kind != sim::kAudioTrack) {
        report_.Lost("audio clips outside audio tracks", trackRef, name);
        return;
    }
    sim::Clip& made = found->second->AddClip(static_cast<int32_t>(clipId));
    made.fileId = fileId;
    made.startPoint = start;
    made.sourceInPoint = playStart;
    made.sourceDuration = duration;
    // Only the fact of looping is kept; the loop's start and end are not read.
    made.looped = Has(clip, "loopStart") || Has(clip, "loopEnd");
    made.name = U16(name);
    if (hue) made.hue = *hue;
    if (Has(clip, "comment")) made.EnsureProperties().text = U16(Attribute(clip, "comment"));
    if (const auto fadeIn = Number(clip, "fadeInTime")) {
        sim::Fade& fade = made.EnsureFadeIn();
        // Fade points count from the start of the clip, so a fade-in ends at its own length.
        fade.endPoint = Samples(*fadeIn, fadeUnit);
    }
    if (const auto fadeOut = Number(clip, "fadeOutTime")) {
        sim::Fade& fade = made.EnsureFadeOut();
        // A fade-out is measured back from the end: 24000 samples in a clip of 96000 run from
        // 72000 to 96000.
        fade.startPoint = duration - Samples(*fadeOut, fadeUnit);
        fade.endPoint = duration;
    }
    if (const auto enabled = Boolean(clip, "enable")) {
        sim::Component& mute = made.EnsureMute();
        mute.componentId = u"clipMute";
        // The sense turns round: an enabled clip has mute 0, a disabled one 1.
        mute.parameters[0].value = *enabled ? 0.0f : 1.0f;
    }
    // `lanes` is null for a clip without Lanes, and then there is nothing to go through.
    for (const DOMElement* points : Children(lanes, "Points")) {
        const std::string expression = Attribute(Child(points, "Target"), "expression");
        if (expression != "gain" && expression != "pan") {
            report_.Lost("clip automation other than gain and pan", "clip " + std::to_string(clipId), name);
            continue;
        }
        sim::Component& component = expression == "gain" ? made.EnsureGain() : made.EnsurePan();
        component.componentId = expression == "gain" ? u"clipGain" : u"clipPan";
        component.name = U16(Attribute(points, "name"));
        ReadPoints(points, contentUnit, &component);
    }
}

// Turns a Points element into keyframes, for two callers: ReadClip hands over the gain or pan
// component to fill, while ReadLanes passes null and the parameter is looked up by its element id.
void ProjectReader::ReadPoints(const DOMElement* points, const std::string& timeUnit, sim::Component* expressionComponent) {
    const DOMElement* target = Child(points, "Target");
    ParameterTarget destination;
    if (expressionComponent) {
        // The index stays 0 and the range unscaled, as a clip level lives in parameter 0.
        destination.component = expressionComponent;
    } else {
        const auto found = parameters_.find(Attribute(target, "parameter"));
        // Parameters that were not stored, such as those of a built-in device, are not in the map,
        // so their automation is lost with them.
        if (found == parameters_.end()) {
            report_.Lost(Has(target, "parameter") ? "automation of parameters vmtx cannot hold" : "expression automation",
                         Attribute(points, "id"));
            return;
        }
        destination = found->second;
    }
    std::vector<sim::Keyframe> keyframes;
    for (const DOMElement* point : Children(points)) {
        const std::string tag = TagOf(point);
        if (tag == "Target") continue;
        sim::Keyframe keyframe;
        keyframe.sampleOffset = Samples(Number(point, "time").value_or(0.0), timeUnit);
        if (tag == "RealPoint") {
            double value = Number(point, "value").value_or(0.0);
            if (destination.normalized) value = (value - destination.minimum) / (destination.maximum - destination.minimum);
            keyframe.value = static_cast<float>(value);
            // Only real values can run in a line between points; switches, integers and choices
            // below are always held as steps.
            keyframe.hold = Attribute(point, "interpolation") == "hold";
        } else if (tag == "BoolPoint") {
            keyframe.value = Boolean(point, "value").value_or(false) ? 1.0f : 0.0f;
            keyframe.hold = true;
        } else if (tag == "IntegerPoint" || tag == "EnumPoint") {
            keyframe.value = static_cast<float>(Number(point, "value").value_or(0.0));
            keyframe.hold = true;
        } else {
            // The one point is dropped, and the others of the same element are still read.
            report_.Lost("automation points vmtx cannot hold", Attribute(points, "id"));
            continue;
        }
        keyframes.push_back(keyframe);
    }
    // A clip level alone travels as one held point at the start.
    if (expressionComponent && keyframes.size() == 1 && keyframes[0].sampleOffset == 0 && keyframes[0].hold) {
        expressionComponent->parameters[0].value = keyframes[0].value;
        return;
    }
    // Without usable points the parameter keeps its plain value.
    if (keyframes.empty()) return;
    // A session keeps the keyframes of parameters that have a value: one
    // without takes the value of its first point.
    sim::Parameter& parameter = destination.component->parameters[destination.index];
    if (!parameter.value) {
        parameter.value = keyframes.front().value;
        // For a clip's gain or pan no guess is reported.
        if (!expressionComponent) report_.Guessed("values of automated parameters (their first point)", destination.owner);
    }
    destination.component->EnsureKeyframes(destination.index).keyframes = std::move(keyframes);
}

bool ProjectReader::ReadMetadata(const DOMElement* metadata) {
    // The title becomes the session's name, while the fields below become properties.
    if (const DOMElement* title = Child(metadata, "Title")) session_.name = U16(Utf8(title->getTextContent()));
    for (const MetadataField& field : kMetadataFields) {
        // A field that is absent sets no property; one that is present but empty still does.
        if (const DOMElement* element = Child(metadata, field.element)) {
            session_.EnsureProperties().Set(U16(std::string(field.property)), U16(Utf8(element->getTextContent())));
        }
    }
    return true;
}

// A private folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = Utf8Name(std::filesystem::temp_directory_path() / "vmtx-convert-XXXXXX");
        // mkdtemp writes the random letters into the pattern itself, hence the writable data(). On
        // failure the path stays empty, and the caller has to check for that.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // The error code form is used so that a failed removal does not throw out of the
        // destructor.
        if (!path_.empty()) std::filesystem::remove_all(Utf8Path(path_), ignored);
    }
    // With a copy, the first object to go would remove the folder the other still uses.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Validates `bytes` (the entry `entry`) against `schema` when the schema exists.
bool ValidateEntry(const std::string& bytes, const std::string& entry, const std::string& schema, std::string_view root,
                   std::string& error) {
    std::error_code failed;
    // A missing schema is no failure: the entry is accepted with a warning on standard error, and
    // the parser still has to find it well formed.
    if (!std::filesystem::is_regular_file(Utf8Path(schema), failed)) {
        std::cerr << "vmtx: warning: " << entry << " is not validated: there is no schema " << schema << "\n";
        return true;
    }
    TemporaryFolder folder;
    if (folder.path().empty()) {
        error = "cannot make a temporary folder to validate " + entry;
        return false;
    }
    // The validator reads a file, so the bytes are written to disk under the entry's name.
    const std::string copy = Utf8Name(Utf8Path(folder.path()) / Utf8Path(entry));
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before the validator opens it.
    std::ofstream(Utf8Path(copy), std::ios::binary) << bytes;
    std::vector<Finding> findings;
    if (ValidateAgainstSchema(copy, schema, findings, {.root = root})) return true;
    for (const Finding& finding : findings) {
        // Lesser findings are passed over; the first real error supplies the message.
        if (finding.severity != Finding::Severity::Error) continue;
        error = entry + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
                ": does not follow its schema: " + finding.message;
        break;
    }
    return false;
}

}  // namespace

// Reads and validates both entries before the session is touched. The metadata entry may be
// missing, but one that is there must be readable and follow its schema.
bool ReadDawProject(const std::string& path, const DawProjectSource& source, sim::Session& session,
                    ConversionReport& report, std::string& error) {
    ZipReader archive;
    if (!archive.Open(path, error)) return false;
    if (!archive.Has(std::string(kProjectEntry))) {
        error = path + " holds no project.xml";
        return false;
    }
    std::string project;
    std::string metadata;
    // kDocumentLimit bounds how much an entry may unpack to in memory.
    if (!archive.Read(std::string(kProjectEntry), kDocumentLimit, project, error)) return false;
    const bool hasMetadata = archive.Has(std::string(kMetadataEntry));
    if (hasMetadata && !archive.Read(std::string(kMetadataEntry), kDocumentLimit, metadata, error)) return false;
    const std::filesystem::path schemas = Utf8Path(source.schemaFolder);
    if (!ValidateEntry(project, std::string(kProjectEntry), Utf8Name(schemas / "Project.xsd"), "Project", error)) return false;
    if (hasMetadata &&
        !ValidateEntry(metadata, std::string(kMetadataEntry), Utf8Name(schemas / "MetaData.xsd"), "MetaData", error)) {
        return false;
    }

    // Paired with Terminate below. The inner block makes the parsers, their documents and the
    // security manager go before Terminate, since Xerces objects must not outlive it.
    XMLPlatformUtils::Initialize();
    bool read = false;
    {
        // Limits entity expansion, so a small document cannot grow without bound while it is
        // parsed.
        SecurityManager security;
        const auto parse = [&](const std::string& bytes, XercesDOMParser& parser, ErrorCollector& errors) {
            parser.setDoNamespaces(false);
            // The schema check has been done above, so the parser only tests that the document is
            // well formed.
            parser.setValidationScheme(XercesDOMParser::Val_Never);
            parser.setLoadExternalDTD(false);
            // Together with the line above, this keeps the parser from fetching files or addresses
            // that the document names.
            parser.setDisableDefaultEntityResolution(true);
            parser.setSecurityManager(&security);
            parser.setErrorHandler(&errors);
            const MemBufInputSource input(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "document");
            parser.parse(input);
            // The document belongs to its parser, which is why both parsers are declared outside
            // this lambda and live until reading ends.
            return errors.first().empty() ? parser.getDocument() : nullptr;
        };
        XercesDOMParser projectParser;
        XercesDOMParser metadataParser;
        ErrorCollector projectErrors;
        ErrorCollector metadataErrors;
        try {
            const DOMDocument* projectDocument = parse(project, projectParser, projectErrors);
            const DOMDocument* metadataDocument = hasMetadata ? parse(metadata, metadataParser, metadataErrors) : nullptr;
            // Without a schema this is the one check of the root element.
            if (!projectDocument || TagOf(projectDocument->getDocumentElement()) != "Project") {
                error = "project.xml is not a DAWproject document" +
                        (projectErrors.first().empty() ? std::string() : ": " + projectErrors.first());
            } else if (hasMetadata && !metadataDocument) {
                error = "metadata.xml cannot be read: " + metadataErrors.first();
            } else {
                // The archive's own folder is the base for relative external media and states.
                ProjectReader reader(archive, source, Utf8Path(AbsolutePath(path)).parent_path(), session, report);
                // `read` becomes true here alone, so each other way out of the block answers
                // false.
                read = reader.Read(projectDocument->getDocumentElement(),
                                   metadataDocument ? metadataDocument->getDocumentElement() : nullptr, error);
            }
        } catch (const XMLException& failure) {
            error = "project.xml cannot be read: " + Utf8(failure.getMessage());
        } catch (const DOMException& failure) {
            error = "project.xml cannot be read: " + Utf8(failure.getMessage());
        }
    }
    XMLPlatformUtils::Terminate();
    return read;
}

}  // namespace vspl::tool

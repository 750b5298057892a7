// Session::Dump and the object walk of Session::Leaks.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/inspect.h"
#include "hostsim/journal.h"
#include "hostsim/session.h"

namespace vspl::sim {
namespace {

using journal::Argument;
using journal::Quote;

// Indented "name: value" lines; a nested object is its label on a line of
// its own with its fields one level deeper.
class DumpWriter {
public:
    // A std::string is written as it stands, so text already built by helpers such as RoutesText
    // or ListText gains no second pair of quotes. The ": " after the name also marks the line as a
    // field for DumpDifference.
    void Field(std::string_view name, const std::string& value) {
        Indent();
        text_.append(name).append(": ").append(value).append("\n");
    }
    // Quote escapes line breaks, so UTF-16 text that holds one still fills a single line and can't
    // be taken for the start of another field.
    void Field(std::string_view name, const std::u16string& value) { Field(name, Quote(value)); }
    // Takes the values that neither string overload matches exactly and formats them with the
    // journal's Argument: true gives "selected: true" and 0.5 gives "hue: 0.5".
    template <class Value>
    void Field(std::string_view name, const Value& value) {
        Field(name, Argument(value));
    }

    // Writes the label at the current depth and puts what follows one level deeper until Close.
    // Each Open needs its Close: a missing one would shift the later lines by two spaces, and
    // DumpDifference reads the nesting from those spaces.
    void Open(const std::string& label) {
        Indent();
        text_.append(label).append("\n");
        ++depth_;
    }
    // Writes nothing: the end of an object shows only in the smaller indent of the next line.
    void Close() { --depth_; }

    // Moves the text out instead of copying it, so this has to be the last call on a writer.
    std::string Take() { return std::move(text_); }

private:
    // Two spaces per level, so depth 3 gives six. DumpDifference divides the indent by the same 2,
    // and the two have to change together.
    void Indent() { text_.append(static_cast<size_t>(depth_) * 2, ' '); }

    std::string text_;
    int depth_ = 0;
};

// Names an element by number: "clips" and 2 give "clips[2]". The dump and the leak walk both use
// it, so an element carries the same label in either output.
std::string Indexed(std::string_view name, size_t index) {
    return std::string(name) + "[" + std::to_string(index) + "]";
}

// Two entries give "[(slot 0, parameter 3), (slot 1, parameter 2)]" and an empty list gives "[]".
// The stored order is kept, so the same entries in another order count as a difference.
std::string EditParametersText(const std::vector<EditParameter>& parameters) {
    std::string text = "[";
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (i) text += ", ";
        text += "(slot " + std::to_string(parameters[i].slotIndex) + ", parameter " +
                std::to_string(parameters[i].parameterIndex) + ")";
    }
    return text + "]";
}

// The index stands left of the arrow and its source index right of it: two crossed channels read
// "[0 <- 1, 1 <- 0]".
std::string RoutesText(const std::vector<ChannelRoute>& routes) {
    std::string text = "[";
    for (size_t i = 0; i < routes.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(routes[i].index) + " <- " + std::to_string(routes[i].sourceIndex);
    }
    return text + "]";
}

// std::to_string prints each element as a number even for a byte-sized type, where appending the
// element itself would add a character. The values 4 and 7 give "[4, 7]".
template <class Integer>
std::string ListText(const std::vector<Integer>& values) {
    std::string text = "[";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) text += ", ";
        text += std::to_string(values[i]);
    }
    return text + "]";
}

// Each keyframe takes one line with its values joined, so a difference in one of them shows the
// whole keyframe. A list without keyframes still writes its label and enableSplines, which keeps
// it apart from a list that doesn't exist.
void DumpKeyframes(DumpWriter& out, const std::string& label, const ParameterKeyframes& list) {
    out.Open(label);
    out.Field("enableSplines", list.enableSplines);
    for (size_t i = 0; i < list.keyframes.size(); ++i) {
        const Keyframe& keyframe = list.keyframes[i];
        out.Field(Indexed("keyframes", i), "value " + Argument(keyframe.value) + ", sampleOffset " +
                                               Argument(keyframe.sampleOffset) + ", hold " + Argument(keyframe.hold) +
                                               ", selected " + Argument(keyframe.selected));
    }
    out.Close();
}

void DumpComponent(DumpWriter& out, const std::string& label, const Component& component) {
    out.Open(label);
    out.Field("componentId", component.componentId);
    out.Field("name", component.name);
    // The index is the one stored with the parameter, not a running count, so gaps stay visible:
    // parameters 0 and 5 appear as "parameters[0]" and "parameters[5]".
    for (const auto& [index, parameter] : component.parameters) {
        // A parameter without a value prints "unset", which keeps it apart from one that was set
        // to 0.
        out.Field(Indexed("parameters", index),
                  "value " + (parameter.value ? Argument(*parameter.value) : std::string("unset")) + ", name " +
                      Quote(parameter.name) + ", safeDuringWrite " + Argument(parameter.safeDuringWrite));
    }
    // Keyframe lists are labelled by their stored index too, so "keyframes[5]" belongs with
    // "parameters[5]". Inside it the same word counts positions in the list. The pointer is
    // followed without a test, so an entry must hold a list.
    for (const auto& [index, list] : component.keyframes) DumpKeyframes(out, Indexed("keyframes", index), *list);
    // Bytes selects the hex form of Argument, so a chunk of the bytes 10 and 255 reads "0aff" in
    // quotes and stays on one line whatever it holds.
    out.Field("presetChunk", Argument(journal::Bytes{component.presetChunk.data(),
                                                     static_cast<uint32_t>(component.presetChunk.size())}));
    out.Field("editorVisible", component.editorVisible);
    const EditorRect& rect = component.editorRect;
    out.Field("editorRect", "left " + Argument(rect.left) + ", top " + Argument(rect.top) + ", width " +
                                Argument(rect.width) + ", height " + Argument(rect.height));
    out.Field("powered", component.powered);
    out.Field("componentGuid", component.componentGuid);
    out.Close();
}

// An absent component leaves no line at all, not even its label. Against a dump that has the
// component, the difference then shows up at the line where its label stands.
void DumpComponent(DumpWriter& out, const std::string& label, const std::unique_ptr<Component>& component) {
    if (component) DumpComponent(out, label, *component);
}

// Takes a reference, so callers test for a missing rack first. Mix, input and output may each be
// absent.
void DumpRack(DumpWriter& out, const EffectsRack& rack) {
    out.Open("effectsRack");
    DumpComponent(out, "mix", rack.mix);
    DumpComponent(out, "input", rack.input);
    DumpComponent(out, "output", rack.output);
    out.Field("preFader", rack.preFader);
    for (size_t i = 0; i < rack.slots.size(); ++i) {
        // The slot object itself must exist; an empty slot is one whose component is null. It
        // still writes its number, bypass state and routes.
        const RackSlot& slot = *rack.slots[i];
        // The label counts positions in the vector while slotIndex is the stored number. Both are
        // written, so a slot that sits at another position than its number says can be seen.
        out.Open(Indexed("slots", i));
        out.Field("slotIndex", slot.slotIndex);
        out.Field("bypassed", slot.bypassed);
        DumpComponent(out, "component", slot.component);
        out.Field("inputChannels", RoutesText(slot.inputChannels));
        out.Field("outputChannels", RoutesText(slot.outputChannels));
        out.Field("sideChainChannels", slot.sideChainChannels);
        out.Close();
    }
    out.Close();
}

// Like the pointer form of DumpComponent, writes nothing for a fade that doesn't exist, so no fade
// and a fade with zero values give different dumps.
void DumpFade(DumpWriter& out, const std::string& label, const std::unique_ptr<Fade>& fade) {
    if (!fade) return;
    out.Open(label);
    out.Field("startPoint", fade->startPoint);
    out.Field("endPoint", fade->endPoint);
    out.Field("type", fade->type);
    out.Field("shape", fade->shape);
    out.Field("crossFadeLinkType", fade->crossFadeLinkType);
    out.Close();
}

// Writes the clip's fields in a fixed order, with optional objects only where they exist.
// DumpDifference stops at the first line that differs, so this order decides which of several
// differences in a clip is reported.
void DumpClip(DumpWriter& out, const std::string& label, const Clip& clip) {
    out.Open(label);
    out.Field("id", clip.id);
    out.Field("fileId", clip.fileId);
    out.Field("sourceInPoint", clip.sourceInPoint);
    out.Field("sourceDuration", clip.sourceDuration);
    out.Field("startPoint", clip.startPoint);
    out.Field("hue", clip.hue);
    out.Field("looped", clip.looped);
    out.Field("name", clip.name);
    out.Field("offline", clip.offline);
    out.Field("selected", clip.selected);
    out.Field("zOrder", clip.zOrder);
    std::string channels = "{";
    for (const auto& [channel, source] : clip.channelSources) {
        // The text starts as "{", so a size above 1 means that an entry is already there and a
        // comma is due. Channels 0 and 1 with sources 1 and 0 give "{0: 1, 1: 0}".
        if (channels.size() > 1) channels += ", ";
        channels += std::to_string(channel) + ": " + std::to_string(source);
    }
    out.Field("channelSources", channels + "}");
    out.Field("lockedInTime", clip.lockedInTime);
    DumpFade(out, "fadeIn", clip.fadeIn);
    DumpFade(out, "fadeOut", clip.fadeOut);
    // Stretch settings are optional; a clip without them goes straight on to autoCrossfade.
    if (const ClipStretch* stretch = clip.stretch.get()) {
        out.Open("stretch");
        out.Field("mode", stretch->mode);
        out.Field("type", stretch->type);
        out.Field("ratio", stretch->ratio);
        out.Field("pitchAdjustment", stretch->pitchAdjustment);
        out.Field("quality", stretch->quality);
        out.Field("transientSensitivity", stretch->transientSensitivity);
        out.Field("adaptiveWindowSize", stretch->adaptiveWindowSize);
        out.Field("preserveFormants", stretch->preserveFormants);
        out.Close();
    }
    out.Field("autoCrossfade", clip.autoCrossfade);
    out.Field("crossFadeHeadClipId", clip.crossFadeHeadClipId);
    out.Field("crossFadeTailClipId", clip.crossFadeTailClipId);
    // Written as the stored ids only: the dump doesn't follow them to other clips, and neither
    // does it follow the two crossfade ids above.
    out.Field("takes", ListText(clip.takes));
    out.Field("editParameters", EditParametersText(clip.editParameters));
    if (clip.effectsRack) DumpRack(out, *clip.effectsRack);
    DumpComponent(out, "gain", clip.gain);
    DumpComponent(out, "mute", clip.mute);
    DumpComponent(out, "pan", clip.pan);
    // The label is written even when the text is empty, so empty properties differ from none.
    if (clip.properties) {
        out.Open("properties");
        out.Field("text", clip.properties->text);
        out.Close();
    }
    out.Close();
}

// Serves both the session's tracks and the metronome's own track, which is why the caller supplies
// the label. Clips are written inside the track, between its plain fields and its rack.
void DumpTrack(DumpWriter& out, const std::string& label, const Track& track) {
    out.Open(label);
    out.Field("id", track.id);
    out.Field("index", track.index);
    out.Field("kind", track.kind);
    out.Field("selected", track.selected);
    out.Field("hue", track.hue);
    out.Field("minimized", track.minimized);
    out.Field("name", track.name);
    out.Field("height", track.height);
    out.Field("channelType", track.channelType);
    out.Field("solo", track.solo);
    out.Field("recordArmed", track.recordArmed);
    out.Field("monitoring", track.monitoring);
    out.Field("soloSafe", track.soloSafe);
    out.Field("outputTrackId", track.outputTrackId);
    out.Field("inputId", track.inputId);
    out.Field("hardwareOutputId", track.hardwareOutputId);
    out.Field("phaseInverted", track.phaseInverted);
    out.Field("preRendered", track.preRendered);
    out.Field("sumToMono", track.sumToMono);
    out.Field("preRenderedFile", track.preRenderedFile);
    // The stored order of the clips counts: two tracks with the same clips in another order give
    // different dumps.
    for (size_t i = 0; i < track.clips.size(); ++i) DumpClip(out, Indexed("clips", i), *track.clips[i]);
    if (track.effectsRack) DumpRack(out, *track.effectsRack);
    DumpComponent(out, "fader", track.fader);
    DumpComponent(out, "mute", track.mute);
    DumpComponent(out, "pan", track.pan);
    DumpComponent(out, "eq", track.eq);
    out.Field("editParameters", EditParametersText(track.editParameters));
    out.Field("automationLaneOpen", track.automationLaneOpen);
    out.Field("automationMode", track.automationMode);
    // A send list that exists but has no slots still writes its label, so it differs from a track
    // that has no list.
    if (track.sendList) {
        out.Open("sendList");
        for (size_t i = 0; i < track.sendList->slots.size(); ++i) {
            // As in the rack, the position in the label and the stored slotIndex are separate
            // values. A send holds two optional components, each left out when absent.
            const SendSlot& slot = *track.sendList->slots[i];
            out.Open(Indexed("slots", i));
            out.Field("slotIndex", slot.slotIndex);
            out.Field("outputId", slot.outputId);
            out.Field("preFader", slot.preFader);
            DumpComponent(out, "sendComponent", slot.sendComponent);
            DumpComponent(out, "panComponent", slot.panComponent);
            out.Field("destComponentIndex", slot.destComponentIndex);
            out.Close();
        }
        out.Close();
    }
    out.Field("visible", track.visible);
    out.Close();
}

// Video tracks have their own, shorter set of fields, and their clips are written right here: no
// fades, racks or components are involved.
void DumpVideoTrack(DumpWriter& out, const std::string& label, const VideoTrack& track) {
    out.Open(label);
    out.Field("id", track.id);
    out.Field("index", track.index);
    out.Field("selected", track.selected);
    out.Field("hue", track.hue);
    out.Field("minimized", track.minimized);
    out.Field("name", track.name);
    out.Field("height", track.height);
    for (size_t i = 0; i < track.clips.size(); ++i) {
        const VideoClip& clip = *track.clips[i];
        out.Open(Indexed("clips", i));
        out.Field("id", clip.id);
        out.Field("fileId", clip.fileId);
        out.Field("sourceInPoint", clip.sourceInPoint);
        out.Field("sourceDuration", clip.sourceDuration);
        out.Field("startPoint", clip.startPoint);
        out.Field("hue", clip.hue);
        out.Field("name", clip.name);
        out.Field("offline", clip.offline);
        out.Field("selected", clip.selected);
        out.Field("zOrder", clip.zOrder);
        out.Field("lockedInTime", clip.lockedInTime);
        // The format is optional and is left out entirely when the clip has none.
        if (const VideoFormat* format = clip.format.get()) {
            out.Open("format");
            out.Field("timeScale", format->timeScale);
            out.Field("sampleSize", format->sampleSize);
            out.Field("pixelType", format->pixelType);
            out.Field("width", format->width);
            out.Field("height", format->height);
            out.Close();
        }
        out.Close();
    }
    out.Close();
}

// Ports are plain fields at the current depth, with no label line around them, so an empty list
// leaves no trace in the dump.
void DumpPorts(DumpWriter& out, std::string_view name, const std::vector<Port>& ports) {
    for (size_t i = 0; i < ports.size(); ++i) {
        out.Field(Indexed(name, i), "id " + Argument(ports[i].id) + ", name " + Quote(ports[i].name));
    }
}

// The leak walk: every stored object with a path that names it.
class LeakWalk {
public:
    // Keeps a reference to the caller's vector and only appends to it, so leaks already in there
    // stay in front. The vector has to outlive the walk.
    explicit LeakWalk(std::vector<std::string>& leaks) : leaks_(leaks) {}

    void WalkComponent(const std::string& path, const Component& component) {
        AppendLeak(path, component, leaks_);
        // Each keyframe list carries a count of its own, so the component can be at its baseline
        // while one of its lists is not. The path then ends in, say, "/keyframes[5]".
        for (const auto& [index, list] : component.keyframes) {
            AppendLeak(path + "/" + Indexed("keyframes", index), *list, leaks_);
        }
    }
    void WalkComponent(const std::string& path, const std::unique_ptr<Component>& component) {
        if (component) WalkComponent(path, *component);
    }
    // For optional objects below which the walk visits nothing more. The stored type must convert
    // to Counted, since AppendLeak reads the count through that base.
    template <class Stored>
    void WalkSingle(const std::string& path, const std::unique_ptr<Stored>& object) {
        if (object) AppendLeak(path, *object, leaks_);
    }

    // Takes the owner's path and adds its own part, so clips and tracks can share it. The
    // component in the second slot of a clip's rack is named
    // "tracks[0]/clips[2]/effectsRack/slots[1]/component".
    void WalkRack(const std::string& owner, const std::unique_ptr<EffectsRack>& rack) {
        if (!rack) return;
        const std::string path = owner + "/effectsRack";
        AppendLeak(path, *rack, leaks_);
        WalkComponent(path + "/mix", rack->mix);
        WalkComponent(path + "/input", rack->input);
        WalkComponent(path + "/output", rack->output);
        for (size_t i = 0; i < rack->slots.size(); ++i) {
            const std::string slotPath = path + "/" + Indexed("slots", i);
            // The slot is checked apart from its component, because either may be held while the
            // other is released.
            AppendLeak(slotPath, *rack->slots[i], leaks_);
            WalkComponent(slotPath + "/component", rack->slots[i]->component);
        }
    }

    // Follows the same nesting as DumpClip. A counted object newly added to a clip needs a line in
    // both, or its leaks would go unreported.
    void WalkClip(const std::string& path, const Clip& clip) {
        AppendLeak(path, clip, leaks_);
        WalkSingle(path + "/fadeIn", clip.fadeIn);
        WalkSingle(path + "/fadeOut", clip.fadeOut);
        WalkSingle(path + "/stretch", clip.stretch);
        WalkRack(path, clip.effectsRack);
        WalkComponent(path + "/gain", clip.gain);
        WalkComponent(path + "/mute", clip.mute);
        WalkComponent(path + "/pan", clip.pan);
        WalkSingle(path + "/properties", clip.properties);
    }

    // Reports the track before its contents, so a leak on an owner comes ahead of leaks on the
    // objects it holds.
    void WalkTrack(const std::string& path, const Track& track) {
        AppendLeak(path, track, leaks_);
        for (size_t i = 0; i < track.clips.size(); ++i) WalkClip(path + "/" + Indexed("clips", i), *track.clips[i]);
        WalkRack(path, track.effectsRack);
        WalkComponent(path + "/fader", track.fader);
        WalkComponent(path + "/mute", track.mute);
        WalkComponent(path + "/pan", track.pan);
        WalkComponent(path + "/eq", track.eq);
        if (track.sendList) {
            const std::string listPath = path + "/sendList";
            // The list, each of its slots and each slot's two components are counted separately,
            // so each gets its own check.
            AppendLeak(listPath, *track.sendList, leaks_);
            for (size_t i = 0; i < track.sendList->slots.size(); ++i) {
                const SendSlot& slot = *track.sendList->slots[i];
                const std::string slotPath = listPath + "/" + Indexed("slots", i);
                AppendLeak(slotPath, slot, leaks_);
                WalkComponent(slotPath + "/sendComponent", slot.sendComponent);
                WalkComponent(slotPath + "/panComponent", slot.panComponent);
            }
        }
    }

    // Paths start at the session's direct members, as in "files[0]", without a leading "session"
    // such as DumpDifference puts into its locations.
    void WalkSession(const Session& session) {
        for (size_t i = 0; i < session.files.size(); ++i) AppendLeak(Indexed("files", i), *session.files[i], leaks_);
        for (size_t i = 0; i < session.tracks.size(); ++i) WalkTrack(Indexed("tracks", i), *session.tracks[i]);
        for (size_t i = 0; i < session.videoTracks.size(); ++i) {
            const VideoTrack& track = *session.videoTracks[i];
            const std::string path = Indexed("videoTracks", i);
            AppendLeak(path, track, leaks_);
            for (size_t k = 0; k < track.clips.size(); ++k) {
                const std::string clipPath = path + "/" + Indexed("clips", k);
                AppendLeak(clipPath, *track.clips[k], leaks_);
                WalkSingle(clipPath + "/format", track.clips[k]->format);
            }
        }
        if (session.metronome) {
            AppendLeak("metronome", *session.metronome, leaks_);
            // The metronome's track isn't among the session's tracks, so it needs a walk of its
            // own; its clips and components are then reported under "metronome/track".
            if (session.metronome->track) WalkTrack("metronome/track", *session.metronome->track);
        }
        for (size_t i = 0; i < session.clipGroups.size(); ++i) {
            AppendLeak(Indexed("clipGroups", i), *session.clipGroups[i], leaks_);
        }
        WalkSingle("properties", session.properties);
    }

private:
    std::vector<std::string>& leaks_;
};

}  // namespace

// Reports a count that is off in either direction. One AddRef without its Release gives
// "tracks[0]: 2 references, baseline 1", and one Release too many gives 0 references. A missing
// and a surplus Release on the same object cancel out and aren't seen.
void AppendLeak(const std::string& label, const Counted& object, std::vector<std::string>& leaks) {
    if (object.references() == Counted::kBaseline) return;
    leaks.push_back(label + ": " + std::to_string(object.references()) + " references, baseline " +
                    std::to_string(Counted::kBaseline));
}

// The walker lives just for this call; the results remain in the caller's vector.
void AppendObjectLeaks(const Session& session, std::vector<std::string>& leaks) { LeakWalk(leaks).WalkSession(session); }

// Compares two dumps line by line and describes the first line that differs, along with the
// objects around it; equal dumps give an empty string. Both texts should have the form DumpWriter
// gives them, with two spaces per level and a newline after each line.
std::string DumpDifference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return {};
    std::vector<std::string_view> path;  // labels of the objects around the current line
    size_t at = 0;
    size_t line = 1;
    while (true) {
        // One offset serves both texts: the loop goes on only while the lines are equal, so up to
        // here the two have the same length.
        const size_t expectedEnd = expected.find('\n', at);
        const size_t actualEnd = actual.find('\n', at);
        // A text that has run out reads "(end)", so a dump that merely stops early is still
        // reported against the next line of the other.
        const std::string_view expectedLine =
            at < expected.size() ? std::string_view(expected).substr(at, expectedEnd - at) : "(end)";
        const std::string_view actualLine =
            at < actual.size() ? std::string_view(actual).substr(at, actualEnd - at) : "(end)";
        // Four leading spaces give depth 2, the number of objects that enclose the line.
        const size_t depth = expectedLine.find_first_not_of(' ') / 2;
        if (expectedLine != actualLine) {
            std::string where;
            // The path may still hold objects that have closed, since field lines don't trim it.
            // After "tracks[3]", a differing "inputDevice" line has depth 1, so only "session" is
            // named.
            for (size_t i = 0; i < std::min(depth, path.size()); ++i) where.append(where.empty() ? "" : "/").append(path[i]);
            return "line " + std::to_string(line) + " in " + where + ": expected \"" + std::string(expectedLine) +
                   "\", actual \"" + std::string(actualLine) + "\"";
        }
        // Fields contain ": " by construction and object labels don't, so a line without it opens
        // an object.
        if (expectedLine.find(": ") == std::string_view::npos) {
            // Cutting the path to the line's depth drops the previous sibling and what was inside
            // it: with "session" and "files[0]" on the path, "files[1]" at depth 1 replaces
            // "files[0]". The stored views point into the expected text, which outlives them.
            path.resize(depth);
            path.push_back(expectedLine.substr(depth * 2));
        }
        at = expectedEnd + 1;
        ++line;
    }
}

// Writes the whole store as one tree under "session", without changing it. Two sessions can be
// compared by passing their dumps to DumpDifference.
std::string Session::Dump() const {
    DumpWriter out;
    out.Open("session");
    out.Field("name", name);
    out.Field("formatDescription", formatDescription);
    out.Field("sampleRate", sampleRate);
    out.Field("channelType", channelType);
    out.Field("duration", duration);
    out.Field("bitDepth", bitDepth);
    for (size_t i = 0; i < files.size(); ++i) {
        const MediaFile& file = *files[i];
        out.Open(Indexed("files", i));
        out.Field("id", file.id);
        out.Field("path", file.path);
        out.Field("recoveryId", file.recoveryId);
        out.Field("mediaHandler", file.mediaHandler);
        out.Field("importerPrivateSettings", file.importerPrivateSettings);
        out.Close();
    }
    // Elements are labelled by position while their ids are fields, so an element inserted at the
    // front moves the labels of those behind it.
    for (size_t i = 0; i < tracks.size(); ++i) DumpTrack(out, Indexed("tracks", i), *tracks[i]);
    for (size_t i = 0; i < videoTracks.size(); ++i) DumpVideoTrack(out, Indexed("videoTracks", i), *videoTracks[i]);
    // An absent metronome leaves no lines, whereas a disabled one appears with "enabled: false".
    if (metronome) {
        out.Open("metronome");
        out.Field("enabled", metronome->enabled);
        out.Field("soundSet", metronome->soundSet);
        out.Field("pattern", ListText(metronome->pattern));
        // Written by the same function as an ordinary track, under the fixed label "track", as
        // there is just one.
        if (metronome->track) DumpTrack(out, "track", *metronome->track);
        out.Close();
    }
    out.Field("inputDevice", inputDevice);
    DumpPorts(out, "inputPorts", inputPorts);
    out.Field("outputDevice", outputDevice);
    DumpPorts(out, "outputPorts", outputPorts);
    for (size_t i = 0; i < clipGroups.size(); ++i) {
        const ClipGroup& group = *clipGroups[i];
        out.Open(Indexed("clipGroups", i));
        out.Field("id", group.id);
        // Gathers the members into one line, such as "[(track 1, clip 4), (track 2, clip 9)]".
        // They are named by id and the clips aren't looked up, so an id that matches no clip is
        // printed like the others.
        std::string items = "[";
        for (size_t k = 0; k < group.items.size(); ++k) {
            if (k) items += ", ";
            items += "(track " + std::to_string(group.items[k].trackId) + ", clip " +
                     std::to_string(group.items[k].clipId) + ")";
        }
        out.Field("items", items + "]");
        out.Field("hue", group.hue);
        out.Field("name", group.name);
        out.Close();
    }
    out.Field("currentTime", currentTime);
    // From here on, small structures take one line each, so a difference in one member shows its
    // neighbours as well.
    out.Field("selection", "start " + Argument(selection.start) + ", duration " + Argument(selection.duration));
    out.Field("viewState", "horizontalStart " + Argument(viewState.horizontalStart) + ", horizontalDuration " +
                               Argument(viewState.horizontalDuration) + ", trackControlsWidth " +
                               Argument(viewState.trackControlsWidth) + ", verticalScrollOffset " +
                               Argument(viewState.verticalScrollOffset));
    out.Field("timeFormat", "code " + Argument(timeFormat.code) + ", timeCodeFrameRate " +
                                Argument(timeFormat.timeCodeFrameRate) + ", ntsc " + Argument(timeFormat.ntsc) +
                                ", dropFrame " + Argument(timeFormat.dropFrame) + ", customFrameRate " +
                                Argument(timeFormat.customFrameRate));
    out.Field("mixingOptions", "logarithmicPanMode " + Argument(mixingOptions.logarithmicPanMode) + ", panPower " +
                                   Argument(mixingOptions.panPower));
    out.Field("linkToDefaultTimeSettings", linkToDefaultTimeSettings);
    out.Field("tempo", "beatsPerMinute " + Argument(tempo.beatsPerMinute) + ", beatsPerBar " +
                           Argument(tempo.beatsPerBar) + ", noteLength " + Argument(tempo.noteLength) +
                           ", subdivisions " + Argument(tempo.subdivisions));
    out.Field("smpteStart", smpteStart);
    out.Field("xmpMetadata", xmpMetadata);
    if (properties) {
        out.Open("properties");
        // Entries keep their stored order and are labelled by position, so two entries with the
        // same key both appear. Quoting both parts keeps an equals sign inside a key apart from
        // the separator.
        for (size_t i = 0; i < properties->entries.size(); ++i) {
            out.Field(Indexed("entries", i), Quote(properties->entries[i].key) + " = " +
                                                 Quote(properties->entries[i].value));
        }
        out.Close();
    }
    out.Close();
    return out.Take();
}

}  // namespace vspl::sim

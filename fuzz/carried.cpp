#include "fuzz/carried.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace vspl::fuzz {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// A line as a document carries it: a fractional number to the seven
// significant digits of the single-precision form (doubles carry more, but
// the dump does not say which is which).
std::string Carried(const std::string& line) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return line;
    // formatDescription is made by the import from the application version
    // the document names; an export writes the running application's own.
    const std::string name = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
    if (name == "formatDescription") return name;
    // An editor rectangle without an area is not written.
    if (name == "editorRect" && (line.find("width 0,") != std::string::npos || line.ends_with("height 0")))
        return line.substr(0, colon + 2) + "left 0, top 0, width 0, height 0";
    const std::string value = line.substr(colon + 2);
    if (value.find_first_of(".eE") == std::string::npos || value.front() == '"') return line;
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) return line;
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, "%.6e", number);
    return line.substr(0, colon + 2) + rounded;
}

// Edit parameters without a slot are not written.
void DropUnslotted(std::vector<sim::EditParameter>& parameters) {
    std::erase_if(parameters, [](const sim::EditParameter& parameter) { return parameter.slotIndex == UINT32_MAX; });
}

// A keyframe list without keyframes or splines is not written.
void ComponentAsWritten(sim::Component* component) {
    if (!component) return;
    std::erase_if(component->keyframes, [](const auto& entry) {
        return entry.second->keyframes.empty() && !entry.second->enableSplines;
    });
}

void RackAsWritten(sim::EffectsRack* rack) {
    if (!rack) return;
    for (sim::Component* component : {rack->mix.get(), rack->input.get(), rack->output.get()})
        ComponentAsWritten(component);
    for (const auto& slot : rack->slots) ComponentAsWritten(&slot->component);
}

void TrackAsWritten(sim::Track& track) {
    for (sim::Component* component : {track.fader.get(), track.mute.get(), track.pan.get(), track.eq.get()})
        ComponentAsWritten(component);
    RackAsWritten(track.effectsRack.get());
    if (track.sendList) {
        for (const auto& slot : track.sendList->slots) {
            ComponentAsWritten(slot->sendComponent.get());
            ComponentAsWritten(slot->panComponent.get());
        }
    }
    if (track.channelType == 0) track.channelType = 2;
    // One output is written: a track above 0, else the hardware output.
    if (track.outputTrackId > 0)
        track.hardwareOutputId = -1;
    else
        track.outputTrackId = -1;
    DropUnslotted(track.editParameters);
    for (const auto& clip : track.clips) {
        DropUnslotted(clip->editParameters);
        for (sim::Component* component : {clip->gain.get(), clip->mute.get(), clip->pan.get()})
            ComponentAsWritten(component);
        RackAsWritten(clip->effectsRack.get());
        if (clip->properties && clip->properties->text.empty()) clip->properties.reset();  // not written
        // A channel map is written for every index below the highest, with
        // the host's -1 where it holds no source.
        if (!clip->channelSources.empty()) {
            for (uint32_t index = 0; index < clip->channelSources.rbegin()->first; ++index)
                clip->channelSources.try_emplace(index, -1);
        }
    }
    // A send list is written only when it has a slot.
    if (track.sendList && track.sendList->slots.empty()) track.sendList.reset();
}

}  // namespace

void AsWritten(sim::Session& session) {
    session.EnsureProperties();
    if (session.channelType == 0) session.channelType = 2;
    for (const auto& track : session.tracks) TrackAsWritten(*track);
    if (session.metronome && session.metronome->track) TrackAsWritten(*session.metronome->track);
    for (const auto& track : session.videoTracks) {
        for (const auto& clip : track->clips) {
            const sim::VideoFormat* format = clip->format.get();
            if (format && (format->timeScale == 0 || format->sampleSize == 0 || format->width == 0 ||
                           format->height == 0))
                clip->format.reset();
        }
    }
}

std::string CarriedDifference(const std::string& before, const std::string& after) {
    const std::vector<std::string> first = Lines(before);
    const std::vector<std::string> second = Lines(after);
    size_t line = 0;
    while (line < first.size() && line < second.size() && Carried(first[line]) == Carried(second[line])) ++line;
    if (line == first.size() && line == second.size()) return {};
    const auto at = [line](const std::vector<std::string>& lines) {
        return line < lines.size() ? lines[line] : std::string("<end>");
    };
    return "line " + std::to_string(line) + ":\n  before: " + at(first) + "\n  after:  " + at(second);
}

std::string ReadFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

}  // namespace vspl::fuzz

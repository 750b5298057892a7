#include "fuzz/carried.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "xml/values.h"

namespace vspl::fuzz {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

enum class Form { kFloat, kDouble };

// The fractional host values and the form each is written in: the field (a
// list entry by the name before its index) and, where the line holds several
// values, the word before the number.
struct FractionalField {
    std::string_view field;
    std::string_view word;
    Form form;
};
constexpr FractionalField kFractionalFields[] = {
    {"parameters", "value ", Form::kFloat},     {"keyframes", "value ", Form::kFloat},
    {"hue", "", Form::kDouble},                 {"ratio", "", Form::kDouble},
    {"pitchAdjustment", "", Form::kDouble},     {"mixingOptions", "panPower ", Form::kDouble},
    {"tempo", "beatsPerMinute ", Form::kDouble},
};

// The number at the start of `text` as a written document gives it back,
// in a form that tells every value apart; how many characters it took, 0
// when there is no finite number there (the reader reads no other).
template <class Number>
size_t AsWrittenNumber(std::string_view text, std::string& out) {
    Number number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || !std::isfinite(number)) return 0;
    if constexpr (std::is_same_v<Number, float>)
        number = ParseFloat(FormatFloat(number, 0));
    else
        number = ParseDouble(FormatDouble(number, 0));
    char written[32];
    const auto result = std::to_chars(written, written + sizeof written, number);
    out.append(written, result.ptr);
    return static_cast<size_t>(end - text.data());
}

// A line as a document carries it: each fractional number in the precision
// its field is written with.
std::string Carried(const std::string& line) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) return line;
    // formatDescription is made by the import from the application version
    // the document names; an export writes the running application's own.
    const size_t indent = line.find_first_not_of(' ');
    const std::string_view name = std::string_view(line).substr(indent, colon - indent);
    if (name == "formatDescription") return std::string(name);
    // An editor rectangle without an area is not written.
    if (name == "editorRect" && (line.find("width 0,") != std::string::npos || line.ends_with("height 0")))
        return line.substr(0, colon + 2) + "left 0, top 0, width 0, height 0";
    const std::string_view field = name.substr(0, name.find('['));
    for (const FractionalField& fractional : kFractionalFields) {
        if (fractional.field != field) continue;
        // The word opens the value or follows a comma.
        const std::string_view value = std::string_view(line).substr(colon + 2);
        size_t at = 0;
        if (!value.starts_with(fractional.word)) {
            at = value.find(", " + std::string(fractional.word));
            if (at == std::string_view::npos) return line;
            at += 2;
        }
        at += fractional.word.size();
        std::string carried = line.substr(0, colon + 2 + at);
        const std::string_view number = value.substr(at);
        const size_t length = fractional.form == Form::kFloat ? AsWrittenNumber<float>(number, carried)
                                                              : AsWrittenNumber<double>(number, carried);
        if (length == 0) return line;
        return carried.append(number.substr(length));
    }
    return line;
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
    for (const auto& slot : rack->slots) {
        ComponentAsWritten(&slot->component);
        // A slot component's own power is not written (the slot's `powered`
        // stands for its bypass): the import leaves it as a new host has it.
        slot->component.powered = false;
    }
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

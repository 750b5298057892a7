/*
 * Reports on a session in two forms: PrintSummary writes indented text through the Summary class,
 * and SummaryJson builds a tree with much the same facts. Both use the same helpers for naming
 * codes, testing whether a media file exists, and matching clips to files, so a change to one of
 * these shows in both. FindMediaUses sorts the clips into those whose file is known and those
 * whose file id names none, and the lists of unused files and stray clips are derived from it. The
 * session is only read, but the "missing" marks come from the file system at the time of the call.
 */
#include "tools/session_summary.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/journal.h"
#include "hostsim/session.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

using sim::journal::Quote;

// An unknown code stays visible: 4 gives "code 4". The result is a string in the JSON form too,
// also for codes without a name.
std::string ChannelsText(uint32_t code) {
    switch (code) {
        case 1: return "mono";
        case 2: return "stereo";
        case 6: return "5.1";
        default: return "code " + std::to_string(code);
    }
}

// The words also serve as the keys PrintCounts counts by. It adds the metronome's track under the
// literal "metronome", so that word must stay equal to the one returned here.
std::string KindText(uint32_t kind) {
    switch (kind) {
        case sim::kAudioTrack: return "audio";
        case sim::kBusTrack: return "bus";
        case sim::kMasterTrack: return "master";
        case sim::kMetronomeTrack: return "metronome";
        default: return "kind " + std::to_string(kind);
    }
}

// Six codes share the name "time code", so the name alone does not identify the format; callers
// give the number beside it.
std::string TimeFormatText(int32_t code) {
    switch (code) {
        case 0: return "decimal";
        case 1: return "samples";
        case 2:
        case 3:
        case 4:
        case 12:
        case 13:
        case 14: return "time code";
        case 6: return "bars and beats";
        default: return "code " + std::to_string(code);
    }
}

// A rate of zero or less would make the division meaningless, so it gives "? s".
std::string Seconds(int64_t samples, int32_t sampleRate) {
    if (sampleRate <= 0) return "? s";
    char text[64];
    // The cast keeps the fraction: 72000 samples at 48000 Hz give "1.500 s", where integer
    // division would give 1. Even the largest 64-bit count fits the buffer at this format.
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(samples) / sampleRate);
    return text;
}

// Zero takes the plural form: "0 slots", "1 slot", "2 slots".
std::string Plural(size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The set sorts the ids and drops repeats, so files 3, 1 and 3 give "1, 3". An empty set gives an
// empty text; PrintReferences prints "none" in that case.
std::string IdList(const std::set<int32_t>& ids) {
    std::string text;
    for (const int32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
    return text;
}

// Begins with its own comma so that it can follow a clip count directly: file 2 alone gives ",
// using file 2". A track without clips gets nothing appended.
std::string FilesUsed(const std::set<int32_t>& files) {
    if (files.empty()) return {};
    return std::string(files.size() == 1 ? ", using file " : ", using files ") + IdList(files);
}

// An empty path counts as not existing. The error_code overload keeps exists from throwing on a
// file system error; it then returns false, so a path that cannot be examined is reported as
// missing. A directory counts as existing, and a relative path is resolved against the current
// directory.
bool PathExists(const std::u16string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(Utf8Path(qelcore::utility::UTF16to8(path)), error);
}

// Holds references to the session and the stream, so both must outlive it; PrintSummary uses it as
// a temporary within one statement. The print methods write straight to the stream, so the order
// of the calls is the order of the report.
class Summary {
public:
    Summary(const sim::Session& session, std::ostream& out, bool clips)
        : session_(session), out_(out), clips_(clips) {
        // Must be complete before Print, because PrintReferences compares the clips' uses against
        // these ids.
        for (const auto& file : session.files) fileIds_.insert(file->id);
    }

    // The loop covers the session's own tracks; the metronome's track is printed by
    // PrintMetronome, with a different title.
    void Print() {
        PrintHeader();
        PrintCounts();
        PrintFiles();
        for (const auto& track : session_.tracks) {
            PrintTrack(*track, "Track " + KindText(track->kind) + " " + std::to_string(track->id));
        }
        for (const auto& track : session_.videoTracks) PrintVideoTrack(*track);
        PrintClipGroups();
        PrintMetronome();
        PrintState();
        out_ << "Properties: " << (session_.properties ? session_.properties->entries.size() : 0) << "\n";
        PrintDevice();
        PrintReferences();
        out_ << "Messages (" << session_.messages.size() << "):\n";
        for (const std::string& message : session_.messages) {
            // Adds a line feed only where the message does not end with one, so messages of either
            // kind take up no extra blank line.
            out_ << "  " << message << (message.ends_with('\n') ? "" : "\n");
        }
    }

private:
    void PrintHeader() {
        out_ << "Session " << Quote(session_.name) << "\n";
        out_ << "  sample rate: " << session_.sampleRate << " Hz\n";
        out_ << "  channels: " << ChannelsText(session_.channelType) << "\n";
        out_ << "  duration: " << session_.duration << " samples ("
             << Seconds(session_.duration, session_.sampleRate) << ")\n";
        out_ << "  bit depth: " << session_.bitDepth << "\n";
        out_ << "  format: " << Quote(session_.formatDescription) << "\n";
    }

    void PrintCounts() {
        // A map, so the kinds come out in alphabetical order and a kind without tracks is left out
        // instead of shown as 0.
        std::map<std::string, size_t> kinds;
        size_t audioClips = 0;
        for (const auto& track : session_.tracks) {
            ++kinds[KindText(track->kind)];
            audioClips += track->clips.size();
        }
        // The metronome's track is held apart from session_.tracks, so it is added by hand. Its
        // clips are not part of the audio clip count.
        if (session_.metronome && session_.metronome->track) ++kinds["metronome"];
        size_t videoClips = 0;
        for (const auto& track : session_.videoTracks) videoClips += track->clips.size();
        out_ << "Tracks:";
        // Each kind ends with a comma because the video count follows in any case: two audio
        // tracks and one master give "Tracks: 2 audio, 1 master, 0 video; clips: ...".
        for (const auto& [kind, count] : kinds) out_ << " " << count << " " << kind << ",";
        out_ << " " << session_.videoTracks.size() << " video; clips: " << audioClips << " audio, " << videoClips
             << " video\n";
    }

    // A list longer than kFoldAbove shows its first kFoldedFiles files and
    // counts the rest (vmtx media lists them all).
    static constexpr size_t kFoldAbove = 20;
    // Must not exceed kFoldAbove: PrintFiles subtracts the number shown from the number of files,
    // and the unsigned result would wrap if more were to be shown than exist.
    static constexpr size_t kFoldedFiles = 10;

    void PrintFiles() {
        const auto& files = session_.files;
        out_ << "Media files (" << files.size() << "):\n";
        // The limit itself is not folded: 20 files are listed in full, while 21 show 10 and fold
        // 11.
        const size_t shown = files.size() > kFoldAbove ? kFoldedFiles : files.size();
        size_t missingBeyond = 0;
        // Runs over the whole list even when it is folded, because the closing line also tells how
        // many of the hidden files are missing. Each file therefore costs one look at the file
        // system.
        for (size_t i = 0; i < files.size(); ++i) {
            const sim::MediaFile& file = *files[i];
            const bool missing = !PathExists(file.path);
            if (i >= shown) {
                missingBeyond += missing ? 1 : 0;
                continue;
            }
            out_ << "  " << file.id << " " << Quote(file.path);
            if (!file.mediaHandler.empty()) out_ << " [" << qelcore::utility::UTF16to8(file.mediaHandler) << "]";
            if (missing) out_ << " (missing)";
            out_ << "\n";
        }
        // Nothing was folded, so there is no closing line. With 25 files, 10 were shown and the
        // line below reads "... 15 more".
        if (shown == files.size()) return;
        out_ << "  ... " << files.size() - shown << " more, " << missingBeyond
             << " of them missing (vmtx media lists every file)\n";
    }

    // `title` names the track: its kind and id, or what it belongs to.
    void PrintTrack(const sim::Track& track, const std::string& title) {
        out_ << title << " " << Quote(track.name) << "\n";
        if (track.effectsRack) {
            const auto& slots = track.effectsRack->slots;
            out_ << "  effects: " << Plural(slots.size(), "slot", "slots");
            for (size_t i = 0; i < slots.size(); ++i) {
                // The first name follows a colon and later ones a comma. A rack without slots
                // skips the loop and reads "0 slots", which differs from the "none" of a track
                // without a rack.
                out_ << (i ? ", " : ": ") << Quote(slots[i]->component.name) << (slots[i]->bypassed ? " (bypassed)" : "");
            }
            out_ << "\n";
        } else {
            out_ << "  effects: none\n";
        }
        // An absent send list and an empty one both read 0 here.
        out_ << "  sends: " << (track.sendList ? track.sendList->slots.size() : 0) << "\n";
        out_ << "  edit parameters: " << track.editParameters.size() << "\n";
        // A set, so a file used by several clips of the track is named once.
        std::set<int32_t> files;
        for (const auto& clip : track.clips) files.insert(clip->fileId);
        out_ << "  clips: " << track.clips.size() << FilesUsed(files);
        out_ << "\n";
        PrintClips(track.clips);
    }

    void PrintVideoTrack(const sim::VideoTrack& track) {
        std::set<int32_t> files;
        for (const auto& clip : track.clips) files.insert(clip->fileId);
        out_ << "Video track " << track.id << " " << Quote(track.name) << ": "
             << Plural(track.clips.size(), "clip", "clips") << FilesUsed(files) << "\n";
        PrintClips(track.clips);
    }

    // With --clips: "    clip 7 "Take 1": file 2, at 48000, 96000 samples from 0".
    template <class Clip>
    void PrintClips(const std::vector<std::unique_ptr<Clip>>& clips) {
        // Tested here so that both track printers can call this without looking at the option. The
        // template accepts audio and video clips because they share the names of the fields used
        // below.
        if (!clips_) return;
        for (const auto& clip : clips) {
            out_ << "    clip " << clip->id;
            if (!clip->name.empty()) out_ << " " << Quote(clip->name);
            out_ << ": file " << clip->fileId << ", at " << clip->startPoint << ", " << clip->sourceDuration
                 << " samples from " << clip->sourceInPoint << "\n";
        }
    }

    void PrintClipGroups() {
        out_ << "Clip groups (" << session_.clipGroups.size() << "):\n";
        for (const auto& group : session_.clipGroups) {
            out_ << "  " << group->id << " " << Quote(group->name) << ": "
                 << Plural(group->items.size(), "item", "items") << "\n";
        }
    }

    // The sound set is printed as its number. The track, when there is one, goes through
    // PrintTrack and so gets the same lines as an ordinary track.
    void PrintMetronome() {
        const sim::Metronome* metronome = session_.metronome.get();
        if (!metronome) {
            out_ << "Metronome: none\n";
            return;
        }
        out_ << "Metronome: " << (metronome->enabled ? "on" : "off") << ", sound set " << metronome->soundSet
             << ", pattern of " << Plural(metronome->pattern.size(), "beat", "beats") << "\n";
        if (metronome->track) PrintTrack(*metronome->track, "Metronome track " + std::to_string(metronome->track->id));
    }

    void PrintState() {
        const sim::Session& s = session_;
        // Positions and lengths are printed as stored, without conversion to seconds. The tempo
        // goes through Shortest because a stream's default of six significant digits would turn
        // 123.4567 into 123.457.
        out_ << "Session state: play-head " << s.currentTime << ", selection " << s.selection.start << " + "
             << s.selection.duration << ", time format " << s.timeFormat.code << " ("
             << TimeFormatText(s.timeFormat.code) << "), tempo " << sim::journal::Shortest(s.tempo.beatsPerMinute)
             << " bpm, " << s.tempo.beatsPerBar << " beats a bar\n";
    }

    void PrintDevice() {
        out_ << "Audio device:\n";
        PrintPorts("input", session_.inputDevice, session_.inputPorts);
        PrintPorts("output", session_.outputDevice, session_.outputPorts);
    }

    void PrintPorts(const char* direction, const std::u16string& device, const std::vector<sim::Port>& ports) {
        out_ << "  " << direction << " " << Quote(device) << " (" << Plural(ports.size(), "port", "ports") << ")\n";
        for (const sim::Port& port : ports) out_ << "    " << port.id << " " << Quote(port.name) << "\n";
    }

    // Media files no clip uses, and clips whose file id names no media file.
    void PrintReferences() {
        const MediaUses uses = FindMediaUses(session_);
        const std::vector<ClipUse>& dangling = uses.dangling;
        std::set<int32_t> unused;
        // Goes through the ids in ascending order. FindMediaUses makes an entry just for files
        // with a clip, so a missing key means the file is unused.
        for (const int32_t id : fileIds_) {
            if (!uses.clipsOfFile.count(id)) unused.insert(id);
        }
        out_ << "Unused media files: " << (unused.empty() ? "none" : IdList(unused)) << "\n";
        out_ << "Clips naming no media file: " << (dangling.empty() ? "none" : std::to_string(dangling.size())) << "\n";
        for (const ClipUse& clip : dangling) out_ << "  " << clip.TextWithFile() << "\n";
    }

    const sim::Session& session_;
    std::ostream& out_;
    bool clips_;
    // The ids of the media list without repeats, filled once by the constructor.
    std::set<int32_t> fileIds_;
};

std::string Utf8(const std::u16string& text) { return qelcore::utility::UTF16to8(text); }

// The JSON counterpart of PrintTrack, used for ordinary tracks and the metronome's. "effects" is
// null without a rack and [] for a rack without slots, the distinction the text makes with "none"
// and "0 slots".
Json TrackJson(const sim::Track& track) {
    Json out;
    out["id"] = track.id;
    out["kind"] = KindText(track.kind);
    out["name"] = Utf8(track.name);
    if (track.effectsRack) {
        Json slots = Json::array();
        for (const auto& slot : track.effectsRack->slots) {
            slots.push_back({{"name", Utf8(slot->component.name)}, {"bypassed", slot->bypassed}});
        }
        out["effects"] = slots;
    } else {
        out["effects"] = nullptr;
    }
    out["sends"] = track.sendList ? track.sendList->slots.size() : 0;
    out["editParameters"] = track.editParameters.size();
    std::set<int32_t> files;
    for (const auto& clip : track.clips) files.insert(clip->fileId);
    out["clips"] = track.clips.size();
    // The set becomes an array of distinct ids in ascending order, so its length can be smaller
    // than the clip count above.
    out["files"] = files;
    return out;
}

// A template for the same reason as PrintClips: audio and video clips are different types with the
// same names for these fields. An unnamed clip gets an empty "name" here, where the text leaves
// the name out.
template <class Clip>
Json ClipListJson(const std::vector<std::unique_ptr<Clip>>& clips) {
    Json list = Json::array();
    for (const auto& clip : clips) {
        list.push_back({{"id", clip->id},
                        {"name", Utf8(clip->name)},
                        {"fileId", clip->fileId},
                        {"startPoint", clip->startPoint},
                        {"sourceInPoint", clip->sourceInPoint},
                        {"sourceDuration", clip->sourceDuration}});
    }
    return list;
}

Json PortsJson(const std::u16string& device, const std::vector<sim::Port>& ports) {
    Json list = Json::array();
    for (const sim::Port& port : ports) list.push_back({{"id", port.id}, {"name", Utf8(port.name)}});
    return {{"device", Utf8(device)}, {"ports", list}};
}

}  // namespace

// Says which list the track id belongs to, as in "video track 4 clip 7" or "track 4 clip 7", so
// equal numbers in the two lists are not confused.
std::string ClipUse::Text() const {
    return std::string(video ? "video track " : "track ") + std::to_string(trackId) + " clip " + std::to_string(clipId);
}

std::string ClipUse::TextWithFile() const { return Text() + " (file " + std::to_string(fileId) + ")"; }

Json ClipUsesJson(const std::vector<ClipUse>& clips) {
    Json list = Json::array();
    for (const ClipUse& clip : clips) {
        list.push_back({{"video", clip.video}, {"trackId", clip.trackId}, {"clipId", clip.clipId}, {"fileId", clip.fileId}});
    }
    return list;
}

// Builds the full set of file ids first, because each clip is judged against it. With files 1, 2
// and 3 and clips naming 2 and 9, clipsOfFile gets an entry for 2 alone and the clip naming 9 goes
// to dangling; callers find 1 and 3 unused by their absence.
MediaUses FindMediaUses(const sim::Session& session) {
    std::set<int32_t> fileIds;
    for (const auto& file : session.files) fileIds.insert(file->id);
    MediaUses uses;
    // The indexing creates a file's entry at its first clip, and it runs only for a known id, so a
    // stray id adds no key to the map.
    const auto visit = [&](const ClipUse& use) {
        (fileIds.count(use.fileId) ? uses.clipsOfFile[use.fileId] : uses.dangling).push_back(use);
    };
    for (const auto& track : session.tracks) {
        // The values are given by position: video flag, track id, clip id, file id. Reordering the
        // fields of ClipUse would silently swap the ids.
        for (const auto& clip : track->clips) visit({false, track->id, clip->id, clip->fileId});
    }
    for (const auto& track : session.videoTracks) {
        for (const auto& clip : track->clips) visit({true, track->id, clip->id, clip->fileId});
    }
    return uses;
}

void PrintSummary(const sim::Session& session, std::ostream& out, bool clips) { Summary(session, out, clips).Print(); }

// Lists every media file, without the folding of the text form. `clips` adds a "clipList" to each
// audio and video track; the count under "clips" is there in either case.
Json SummaryJson(const sim::Session& session, bool clips) {
    Json out;
    out["name"] = Utf8(session.name);
    out["sampleRate"] = session.sampleRate;
    out["channels"] = ChannelsText(session.channelType);
    out["duration"] = session.duration;
    // The counterpart of Seconds: null takes the place of "? s", and the quotient is not rounded
    // to three decimals.
    if (session.sampleRate > 0) {
        out["durationSeconds"] = static_cast<double>(session.duration) / session.sampleRate;
    } else {
        out["durationSeconds"] = nullptr;
    }
    out["bitDepth"] = session.bitDepth;
    out["format"] = Utf8(session.formatDescription);

    // Collected while the files are listed and used further down for "unusedFiles". The set drops
    // a repeated id, while the "files" array keeps an entry for each file.
    std::set<int32_t> fileIds;
    Json files = Json::array();
    for (const auto& file : session.files) {
        fileIds.insert(file->id);
        files.push_back({{"id", file->id},
                         {"path", Utf8(file->path)},
                         {"mediaHandler", Utf8(file->mediaHandler)},
                         {"missing", !PathExists(file->path)}});
    }
    out["files"] = files;
    Json tracks = Json::array();
    for (const auto& track : session.tracks) {
        tracks.push_back(TrackJson(*track));
        // Added through back(), since push_back has already stored the track's object in the
        // array. The metronome's track below gets no clip list.
        if (clips) tracks.back()["clipList"] = ClipListJson(track->clips);
    }
    out["tracks"] = tracks;
    Json videoTracks = Json::array();
    for (const auto& track : session.videoTracks) {
        std::set<int32_t> used;
        for (const auto& clip : track->clips) used.insert(clip->fileId);
        videoTracks.push_back(
            {{"id", track->id}, {"name", Utf8(track->name)}, {"clips", track->clips.size()}, {"files", used}});
        if (clips) videoTracks.back()["clipList"] = ClipListJson(track->clips);
    }
    out["videoTracks"] = videoTracks;
    Json groups = Json::array();
    for (const auto& group : session.clipGroups) {
        groups.push_back({{"id", group->id}, {"name", Utf8(group->name)}, {"items", group->items.size()}});
    }
    out["clipGroups"] = groups;
    if (const sim::Metronome* metronome = session.metronome.get()) {
        out["metronome"] = {{"enabled", metronome->enabled},
                            {"soundSet", metronome->soundSet},
                            {"beats", metronome->pattern.size()},
                            {"track", metronome->track ? TrackJson(*metronome->track) : Json()}};
    } else {
        out["metronome"] = nullptr;
    }
    // Text and number formatting are left out here: positions stay plain sample counts, and the
    // time format carries both its code and its shared name.
    out["sessionState"] = {
        {"playHead", session.currentTime},
        {"selection", {{"start", session.selection.start}, {"duration", session.selection.duration}}},
        {"timeFormat", {{"code", session.timeFormat.code}, {"name", TimeFormatText(session.timeFormat.code)}}},
        {"tempo", {{"beatsPerMinute", session.tempo.beatsPerMinute}, {"beatsPerBar", session.tempo.beatsPerBar}}}};
    out["properties"] = session.properties ? session.properties->entries.size() : 0;
    out["audioDevice"] = {{"input", PortsJson(session.inputDevice, session.inputPorts)},
                          {"output", PortsJson(session.outputDevice, session.outputPorts)}};

    const MediaUses uses = FindMediaUses(session);
    Json unused = Json::array();
    // Same rule as in PrintReferences. When each file is used the result is an empty array, where
    // the text says "none".
    for (const int32_t id : fileIds) {
        if (!uses.clipsOfFile.count(id)) unused.push_back(id);
    }
    out["unusedFiles"] = unused;
    out["clipsNamingNoFile"] = ClipUsesJson(uses.dangling);
    // The messages are passed on as stored, without the line feed the text form may add.
    out["messages"] = session.messages;
    return out;
}

}  // namespace vspl::tool

/*
 * Checks a session document in two stages: validation against the XML schema, then an import into
 * a simulated host session whose objects are searched for repeated ids, dangling references and
 * impossible ranges. Both stages add to one list of findings, which is printed as text or JSON and
 * decides the exit code. The second stage runs only if the document is well-formed and the import
 * succeeds. Repeated tracks, files and clip groups can be counted only from the journal of host
 * calls, so the import has to record one.
 */
#include "tools/check.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "host/qelcore.h"
#include "hostsim/clip.h"
#include "hostsim/clip_group.h"
#include "hostsim/journal.h"
#include "hostsim/media_file.h"
#include "hostsim/session.h"
#include "hostsim/track.h"
#include "hostsim/video.h"
#include "tools/command.h"
#include "tools/commands.h"
#include "tools/plugin_library.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

using Ids = std::vector<std::pair<std::string, int64_t>>;

// Gathers the findings of the session checks under one file name. It holds a reference to the
// caller's list, which must outlive it.
class Report {
public:
    Report(std::vector<Finding>& findings, std::string file) : findings_(findings), file_(std::move(file)) {}
    void Error(const char* code, Ids ids, std::string message) {
        Add(Finding::Severity::Error, code, std::move(ids), std::move(message));
    }
    void Warning(const char* code, Ids ids, std::string message) {
        Add(Finding::Severity::Warning, code, std::move(ids), std::move(message));
    }

private:
    void Add(Finding::Severity severity, const char* code, Ids ids, std::string message) {
        // Line and column are 0 because an imported object has no position in the document; both
        // output forms then leave the position out.
        findings_.push_back({severity, file_, 0, 0, std::move(message), code, std::move(ids)});
    }
    std::vector<Finding>& findings_;
    std::string file_;
};

// Names as `vmtx media` prints texts: quoted, with control characters escaped.
std::string TrackName(const sim::Track& track) {
    return "track " + std::to_string(track.id) + " " + sim::journal::Quote(track.name);
}

std::string VideoTrackName(const sim::VideoTrack& track) {
    return "video track " + std::to_string(track.id) + " " + sim::journal::Quote(track.name);
}

// How many channels a layout code stands for; 0 when the session does not say.
uint32_t LayoutChannels(uint32_t channelType) {
    // The codes 1, 2 and 6 equal their channel counts. For another code the 0 makes
    // CheckChannelMap skip its test against the track's width.
    return channelType == 1 || channelType == 2 || channelType == 6 ? channelType : 0;
}

// The ids the import asked the host to create or find, by operation: the
// host gives back the object it already has for an id it has seen, so a
// repeated id shows only in the calls.
std::map<std::string, std::map<int64_t, int>> RequestedIds(const sim::Session& session) {
    static constexpr std::string_view kPrefix = "HostSession.";
    static constexpr std::string_view kOperations[] = {"GetTrack", "GetVideoTrack", "AddFile", "CreateClipGroup"};
    std::map<std::string, std::map<int64_t, int>> requested;
    for (const std::string_view line : session.journal) {
        if (!line.starts_with(kPrefix) || !line.ends_with(')')) continue;
        // Drops the prefix and the closing parenthesis: "HostSession.GetTrack(12)" becomes
        // "GetTrack(12", the argument is then "12", and the count for GetTrack and 12 goes up by
        // one. The prefix ends in a dot, so it cannot overlap the parenthesis and the length
        // cannot wrap below zero.
        const std::string_view call = line.substr(kPrefix.size(), line.size() - kPrefix.size() - 1);
        for (const std::string_view operation : kOperations) {
            // The parenthesis must follow the name directly, or an operation whose longer name
            // merely begins the same would be counted too.
            if (!call.starts_with(operation) || call.size() <= operation.size() || call[operation.size()] != '(')
                continue;
            const std::string_view argument = call.substr(operation.size() + 1);
            int64_t id = 0;
            const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), id);
            // The number must fill the whole argument. A call with no argument, with several, or
            // with a number out of range is not counted.
            if (error == std::errc() && end == argument.data() + argument.size())
                ++requested[std::string(operation)][id];
        }
    }
    return requested;
}

// Tracks, media files and clip groups are counted from the calls in the journal, clips and ports
// from the objects in the session. An id that occurs three times gives one finding with the count
// 3, not one for each repeat.
void CheckDuplicates(const sim::Session& session, Report& report) {
    auto requested = RequestedIds(session);
    std::map<int64_t, int> trackIds = requested["GetTrack"];
    // Audio and video tracks share one range of ids: id 5 requested once as each counts twice and
    // is reported.
    for (const auto& [id, count] : requested["GetVideoTrack"]) trackIds[id] += count;
    const auto reportRepeated = [&](const std::map<int64_t, int>& counts, const std::string& what) {
        for (const auto& [id, count] : counts) {
            if (count > 1)
                report.Error("duplicate-id", {{what, id}},
                             what + " id " + std::to_string(id) + " is given " + std::to_string(count) + " times");
        }
    };
    reportRepeated(trackIds, "track");
    reportRepeated(requested["AddFile"], "media file");
    reportRepeated(requested["CreateClipGroup"], "clip group");

    // Clip ids must be unique across the whole session, so the count runs over audio and video
    // tracks together.
    std::map<int64_t, int> clipIds;
    for (const auto& track : session.tracks) {
        for (const auto& clip : track->clips) ++clipIds[clip->id];
    }
    for (const auto& track : session.videoTracks) {
        for (const auto& clip : track->clips) ++clipIds[clip->id];
    }
    reportRepeated(clipIds, "clip");

    // Input and output ports are counted apart, so the same id may occur once on each side.
    const auto portIds = [](const std::vector<sim::Port>& ports) {
        std::map<int64_t, int> ids;
        for (const sim::Port& port : ports) ++ids[port.id];
        return ids;
    };
    reportRepeated(portIds(session.inputPorts), "input port");
    reportRepeated(portIds(session.outputPorts), "output port");
}

// A clip as findings name it, and the ids of it and its track.
struct ClipName {
    std::string text;
    Ids ids;
};

// A negative id means that the clip names no file and is only a warning. It is tested first, since
// the lookup would otherwise report it as a missing file. Ids from 0 up must be among the
// session's files.
void CheckFileReference(const std::set<int32_t>& fileIds, const ClipName& clip, int32_t fileId, Report& report) {
    if (fileId < 0) {
        report.Warning("no-media-file", clip.ids, clip.text + " names no media file");
    } else if (!fileIds.contains(fileId)) {
        // A copy, because the clip's own ids are used again by the checks that follow.
        Ids ids = clip.ids;
        ids.emplace_back("media file", fileId);
        report.Error("missing-media-file", std::move(ids),
                     clip.text + " names media file " + std::to_string(fileId) + ", which the files section lacks");
    }
}

// The duration is signed, the out point less the in point: -480 is reported as 480 samples before
// the in point. A duration of 0 passes.
void CheckSourceRange(const ClipName& clip, int64_t sourceDuration, Report& report) {
    if (sourceDuration < 0)
        report.Error("reversed-source-range", clip.ids,
                     clip.text + ": the source out point lies " + std::to_string(-sourceDuration) +
                         " samples before the in point");
}

// A null fade means the clip has none. On a clip of 1000 samples a fade from 0 to 1200 is too
// long, while one of exactly 1000 passes. A clip with a negative length skips that comparison, as
// CheckSourceRange has already reported it and any fade would seem too long.
void CheckFade(const ClipName& clip, const char* which, const sim::Fade* fade, int64_t clipLength, Report& report) {
    if (!fade) return;
    const int64_t length = fade->endPoint - fade->startPoint;
    if (length < 0) {
        report.Error("reversed-fade", clip.ids,
                     clip.text + ": the " + which + " ends before it starts (" + std::to_string(fade->startPoint) +
                         " to " + std::to_string(fade->endPoint) + ")");
    } else if (clipLength >= 0 && length > clipLength) {
        report.Error("fade-longer-than-clip", clip.ids,
                     clip.text + ": the " + which + " (" + std::to_string(length) +
                         " samples) is longer than the clip (" + std::to_string(clipLength) + " samples)");
    }
}

void CheckChannelMap(const ClipName& clip, const sim::Clip& audioClip, uint32_t trackChannels, Report& report) {
    for (const auto& [index, sourceIndex] : audioClip.channelSources) {
        // Channel indexes start at 0, so on a track with 2 channels index 2 is the first one
        // beyond it.
        if (trackChannels != 0 && index >= trackChannels)
            report.Warning("channel-beyond-track", clip.ids,
                           clip.text + ": the channel map sets channel " + std::to_string(index) +
                               ", but its track has " + std::to_string(trackChannels) +
                               (trackChannels == 1 ? " channel" : " channels"));
        // A source channel of -1 is accepted; only lower values are errors.
        if (sourceIndex < -1)
            report.Error("bad-source-channel", clip.ids,
                         clip.text + ": channel " + std::to_string(index) + " takes source channel " +
                             std::to_string(sourceIndex));
    }
}

void CheckClips(const sim::Session& session, Report& report) {
    // File and clip ids are collected from the whole session before any clip is checked, because a
    // cross-fade partner may lie on a track that comes later.
    std::set<int32_t> fileIds;
    for (const auto& file : session.files) fileIds.insert(file->id);
    // Only audio clips are collected, so a cross-fade that names a video clip's id is reported as
    // missing its partner.
    std::set<int32_t> audioClipIds;
    for (const auto& track : session.tracks) {
        for (const auto& clip : track->clips) audioClipIds.insert(clip->id);
    }
    for (const auto& track : session.tracks) {
        const uint32_t trackChannels = LayoutChannels(track->channelType);
        const std::string trackName = TrackName(*track);
        for (const auto& clip : track->clips) {
            const ClipName name{trackName + " / clip " + std::to_string(clip->id),
                                {{"track", track->id}, {"clip", clip->id}}};
            CheckFileReference(fileIds, name, clip->fileId, report);
            CheckSourceRange(name, clip->sourceDuration, report);
            CheckFade(name, "fade-in", clip->fadeIn.get(), clip->sourceDuration, report);
            CheckFade(name, "fade-out", clip->fadeOut.get(), clip->sourceDuration, report);
            CheckChannelMap(name, *clip, trackChannels, report);
            const std::pair<const char*, int32_t> partners[] = {{"head", clip->crossFadeHeadClipId},
                                                                {"tail", clip->crossFadeTailClipId}};
            for (const auto& [end, partner] : partners) {
                // A negative partner id means that this end has no cross-fade. Id 0 is looked up
                // like any other.
                if (partner >= 0 && !audioClipIds.contains(partner))
                    report.Error("missing-cross-fade-partner", name.ids,
                                 name.text + ": the cross-fade " + end + " names clip " + std::to_string(partner) +
                                     ", which no track holds");
            }
        }
    }
    // Video clips get only the file and source range checks; fades, channel maps and cross-fades
    // are examined on audio clips alone.
    for (const auto& track : session.videoTracks) {
        const std::string trackName = VideoTrackName(*track);
        for (const auto& clip : track->clips) {
            const ClipName name{trackName + " / clip " + std::to_string(clip->id),
                                {{"video track", track->id}, {"clip", clip->id}}};
            CheckFileReference(fileIds, name, clip->fileId, report);
            CheckSourceRange(name, clip->sourceDuration, report);
        }
    }
}

// Each member is looked up once in the clips of every track by id, so that
// a session's many members cost no more than its clips.
void CheckClipGroups(const sim::Session& session, Report& report) {
    std::map<uint32_t, std::set<uint32_t>> clipsOfTrack;
    for (const auto& track : session.tracks) {
        // The lookup creates an entry even for a track without clips. That is what later separates
        // a track the session lacks from one that merely does not hold the clip.
        std::set<uint32_t>& clips = clipsOfTrack[track->id];
        // Ids are compared as unsigned 32-bit values, so a clip id of -1 is stored as 4294967295.
        for (const auto& clip : track->clips) clips.insert(static_cast<uint32_t>(clip->id));
    }
    for (const auto& track : session.videoTracks) {
        // A video track with the same id as an audio track adds to the same set, and a group
        // member is then found on either.
        std::set<uint32_t>& clips = clipsOfTrack[track->id];
        for (const auto& clip : track->clips) clips.insert(static_cast<uint32_t>(clip->id));
    }
    for (const auto& group : session.clipGroups) {
        const std::string name = "clip group " + std::to_string(group->id) + " " + sim::journal::Quote(group->name);
        for (const sim::ClipGroupItem& item : group->items) {
            const auto track = clipsOfTrack.find(item.trackId);
            if (track != clipsOfTrack.end() && track->second.contains(item.clipId)) continue;
            const Ids ids{{"clip group", group->id}, {"track", item.trackId}, {"clip", item.clipId}};
            const std::string member = name + " names clip " + std::to_string(item.clipId) + " on track " +
                                       std::to_string(item.trackId);
            if (track == clipsOfTrack.end()) {
                report.Error("missing-group-track", ids, member + ", which the session lacks");
            } else {
                report.Error("missing-group-clip", ids, member + ", which that track does not hold");
            }
        }
    }
}

const char* SeverityWord(Finding::Severity severity) {
    return severity == Finding::Severity::Error ? "error" : "warning";
}

bool HasErrors(const std::vector<Finding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Finding::Severity::Error; });
}

// The error code form answers false instead of throwing when the path cannot be examined. A folder
// of that name does not count.
bool Exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

// Findings come out in the order of these checks, and nothing sorts them afterwards.
std::vector<Finding> CheckSession(const sim::Session& session, const std::string& file) {
    std::vector<Finding> findings;
    Report report(findings, file);
    CheckDuplicates(session, report);
    CheckClips(session, report);
    CheckClipGroups(session, report);
    return findings;
}

std::string FindingAsText(const Finding& finding) {
    std::string text = finding.file + ":";
    // With a position the text reads "a.vmtx:3:7: error: ...", without one "a.vmtx: error: ...".
    if (finding.line != 0) text += std::to_string(finding.line) + ":" + std::to_string(finding.column) + ":";
    text += std::string(" ") + SeverityWord(finding.severity) + ": ";
    // One finding a line, whatever the library's messages hold.
    for (const char c : finding.message) {
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else {
            text += c;
        }
    }
    return text + "\n";
}

std::string FindingsAsText(const std::vector<Finding>& findings) {
    std::string text;
    for (const Finding& finding : findings) text += FindingAsText(finding);
    return text;
}

std::string FindingsAsJson(const std::vector<Finding>& findings) {
    // Made an array explicitly so that no findings print as [], where a default value would print
    // as null. The ordered type keeps the keys in the order they are added.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const Finding& finding : findings) {
        nlohmann::ordered_json entry{{"severity", SeverityWord(finding.severity)}, {"file", finding.file}};
        if (finding.line != 0) {
            entry["line"] = finding.line;
            entry["column"] = finding.column;
        }
        entry["code"] = finding.code;
        if (!finding.ids.empty()) {
            nlohmann::ordered_json ids = nlohmann::ordered_json::object();
            // The names become keys, so they must differ within one finding; a repeated name would
            // overwrite the earlier id.
            for (const auto& [what, id] : finding.ids) ids[what] = id;
            entry["ids"] = std::move(ids);
        }
        entry["message"] = finding.message;
        array.push_back(std::move(entry));
    }
    // Texts from the document may hold bytes that are not UTF-8; they are replaced.
    return array.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Looks beside the plug-in first, then in the share folder next to the plug-in's folder, then at
// the path fixed at build time, if one was defined.
std::string DefaultSchemaPath() {
    const std::filesystem::path folder = Utf8Path(DefaultPluginPath()).parent_path();
    const std::filesystem::path candidates[] = {folder / "vmtx.xsd", folder / ".." / "share" / "vmtx" / "vmtx.xsd"};
    for (const std::filesystem::path& candidate : candidates) {
        if (Exists(candidate)) return Utf8Name(candidate.lexically_normal());
    }
#ifdef VMTX_SCHEMA_SOURCE
    if (Exists(Utf8Path(VMTX_SCHEMA_SOURCE))) return VMTX_SCHEMA_SOURCE;
#endif
    // No candidate exists at this point. The preferred place is returned all the same, so the
    // caller has a path to work with but cannot rely on the file being there.
    return Utf8Name(folder / "vmtx.xsd");
}

// Runs the command from arguments to exit code. Misuse, missing input and a malformed document
// leave early; otherwise the schema findings and the session findings are printed as one list.
int Check(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--json"}, {"--strict"}, {"--schema", true}}, {"FILE"}))
        return tool.Misuse(arguments.problem());
    const bool json = arguments.Has("--json");
    std::string schema = arguments.Value("--schema");
    const std::string& file = arguments.positional().front();
    if (!InputExists(file)) return kExitFailed;
    if (schema.empty()) schema = DefaultSchemaPath();
    // Standard input is checked in a private copy, as if it lay in the current folder.
    const std::unique_ptr<PrivateFile> copy = file == kStandardInput ? CopyOfStandardInput() : nullptr;
    if (file == kStandardInput && !copy) return kExitFailed;
    // `document` is the path that is read, `file` the name the user gave and the one findings
    // show. The copy stays owned until the function returns because validation and import both
    // open it by path.
    const std::string document = copy ? Utf8Name(copy->path()) : file;

    std::vector<Finding> findings;
    ValidateAgainstSchema(document, schema, findings, {.names = true});
    for (Finding& finding : findings) {
        // Only findings about the document are renamed; those about another file, such as the
        // schema, keep their own name. The search for a malformed document below compares with
        // `file` and so depends on this step.
        if (finding.file == document) finding.file = file;
    }
    // Strictness raises just these three codes. It runs before the session checks, so a warning
    // such as no-media-file stays a warning even with --strict.
    if (arguments.Has("--strict")) {
        for (Finding& finding : findings) {
            if (finding.code == kUnknownElement || finding.code == kUnknownAttribute || finding.code == kUnusedAttribute)
                finding.severity = Finding::Severity::Error;
        }
    }
    // A document that is not well-formed is reported once, where the parse
    // stopped; the plug-in would refuse it at the same place.
    const auto broken = std::find_if(findings.begin(), findings.end(), [&](const Finding& finding) {
        return finding.code == kNotWellFormed && finding.file == file;
    });
    if (broken != findings.end()) {
        // Copied first, because the erase destroys the element that the iterator points to.
        const Finding failure = *broken;
        // Drops the failure and whatever was found after it. Earlier findings still go to standard
        // output, and the failure alone goes to standard error.
        findings.erase(broken, findings.end());
        std::cout << (json ? FindingsAsJson(findings) : FindingsAsText(findings));
        // Flushed so that the earlier findings appear before the failure when both streams go to
        // the same place.
        std::cout.flush();
        std::cerr << FindingAsText(failure);
        return kExitFailed;
    }
    sim::Session session;
    // The journal tells which ids the document asked for more than once.
    if (ImportSession(tool, document, session, MediaPaths::Resolved, true)) {
        for (Finding& finding : CheckSession(session, file)) findings.push_back(std::move(finding));
    } else {
        // A failed import leaves no session worth checking, so this one error stands in for the
        // second stage and makes the command fail.
        findings.push_back(
            {Finding::Severity::Error, file, 0, 0, "the plug-in cannot import the document", "import-failed", {}});
    }
    std::cout << (json ? FindingsAsJson(findings) : FindingsAsText(findings));
    // Warnings alone still give success.
    return HasErrors(findings) ? kExitFailed : kExitOk;
}

}  // namespace vspl::tool

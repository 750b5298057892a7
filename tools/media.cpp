// vmtx media and vmtx relink: the media files of a session, and finding the
// missing ones again by their file names.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/journal.h"
#include "hostsim/session.h"
#include "tools/commands.h"
#include "tools/session_summary.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

namespace fs = std::filesystem;
using sim::journal::Quote;

std::string Utf8(const std::u16string& text) { return qelcore::utility::UTF16to8(text); }

// The medium on disk: a regular file (a folder at the path is no medium).
struct OnDisk {
    bool exists = false;
    uintmax_t size = 0;
};

// An empty path is answered before the file system is asked. When the size cannot be read,
// file_size returns the largest uintmax_t value and sets the error, so the size goes back to 0
// while the medium still counts as existing.
OnDisk Look(const std::string& path) {
    OnDisk disk;
    if (path.empty()) return disk;
    std::error_code error;
    const fs::path file = Utf8Path(path);
    disk.exists = fs::is_regular_file(file, error);
    if (disk.exists) disk.size = fs::file_size(file, error);
    if (error) disk.size = 0;
    return disk;
}

std::string Bytes(uintmax_t size) { return std::to_string(size) + (size == 1 ? " byte" : " bytes"); }

// Which clips use which file, and the clips whose file id names no file.
std::string FileTitle(const sim::MediaFile& file) { return "file " + std::to_string(file.id) + " " + Quote(file.path); }

}  // namespace

int Media(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--missing"}, {"--json"}}, {"FILE"})) return tool.Misuse(arguments.problem());
    const bool onlyMissing = arguments.Has("--missing");
    const bool json = arguments.Has("--json");
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session)) return kExitFailed;
    PrintMessages(session);

    const MediaUses uses = FindMediaUses(session);
    bool anyMissing = false;
    Json files = Json::array();
    for (const auto& file : session.files) {
        const OnDisk disk = Look(Utf8(file->path));
        anyMissing = anyMissing || !disk.exists;
        if (onlyMissing && disk.exists) continue;
        const auto found = uses.clipsOfFile.find(file->id);
        const std::vector<ClipUse> clips = found == uses.clipsOfFile.end() ? std::vector<ClipUse>() : found->second;
        if (json) {
            // The size is null for a missing file, so that it cannot be taken for an existing file
            // of 0 bytes.
            files.push_back({{"id", file->id},
                             {"path", Utf8(file->path)},
                             {"exists", disk.exists},
                             {"size", disk.exists ? Json(disk.size) : Json()},
                             {"clips", ClipUsesJson(clips)}});
            continue;
        }
        std::cout << FileTitle(*file) << ": " << (disk.exists ? "exists, " + Bytes(disk.size) : "missing");
        if (clips.empty()) {
            std::cout << "; unused\n";
            continue;
        }
        std::cout << "; clips: ";
        for (size_t i = 0; i < clips.size(); ++i) std::cout << (i ? ", " : "") << clips[i].Text();
        std::cout << "\n";
    }
    if (json) {
        Json out = {{"files", files}};
        if (!onlyMissing) out["clipsNamingNoFile"] = ClipUsesJson(uses.dangling);
        std::cout << JsonDocument(out);
    } else if (!onlyMissing) {
        for (const ClipUse& clip : uses.dangling)
            std::cout << "clip naming no media file: " << clip.TextWithFile() << "\n";
    }
    // Missing media fail the command only under --missing, which lets a script use the exit code
    // as the answer. A plain listing succeeds however many files are missing.
    return onlyMissing && anyMissing ? kExitFailed : kExitOk;
}

namespace {

// The last part of a path, after '/' or '\': sessions written on Windows
// name their files with either.
std::string FileName(const std::string& path) {
    // "C:\Audio\kick.wav" and "Audio/kick.wav" both give "kick.wav". A path that ends in a
    // separator gives an empty name, which Relink keeps out of the search.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name a file is looked up by: as it is, or with --loose without its
// extension and in lower case.
std::string MatchKey(const std::string& name, bool loose) {
    if (!loose) return name;
    // Only the last extension goes: "Kick.01.WAV" becomes "kick.01". A dot in first place starts
    // the name itself, so ".wav" stays whole and does not become an empty key.
    const size_t dot = name.find_last_of('.');
    std::string key = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // Only the ASCII letters A to Z are folded. The bytes of other UTF-8 characters pass
    // unchanged, so names that differ in the case of an accented letter do not match.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return key;
}

// Every regular file under the folders whose key is one of `keys`, each
// file once however many folders reach it. Folders that cannot be read are
// passed over; links to folders are not followed.
std::map<std::string, std::vector<fs::path>> FindByName(const std::vector<std::string>& folders,
                                                        const std::set<std::string>& keys, bool loose,
                                                        ProgressLine& progress) {
    std::map<std::string, std::vector<fs::path>> found;
    std::set<fs::path> seen;
    size_t visited = 0;
    for (const std::string& folder : folders) {
        // Each folder starts with a fresh error, so a walk that fails ends alone, keeps what it
        // found and lets the next folder be searched.
        std::error_code error;
        fs::recursive_directory_iterator entry(Utf8Path(folder), fs::directory_options::skip_permission_denied, error);
        for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (++visited % 1024 == 0) progress.Show("search " + std::to_string(visited) + " files");
            std::error_code ignored;
            if (!entry->is_regular_file(ignored)) continue;
            const std::string key = MatchKey(Utf8Name(entry->path().filename()), loose);
            if (!keys.count(key)) continue;
            // The canonical form is only for telling duplicates apart: with /a and /a/b both
            // searched, or a link beside its target, the file is kept the first time it is
            // reached. Where it cannot be worked out, the path as walked stands in for it.
            const fs::path canonical = fs::weakly_canonical(entry->path(), ignored);
            if (!seen.insert(ignored ? entry->path() : canonical).second) continue;
            // Stored absolute and without "." or ".." steps, because this text becomes the path in
            // the session and must not depend on the folder the command was run from.
            found[key].push_back(fs::absolute(entry->path(), ignored).lexically_normal());
        }
    }
    progress.Clear();
    // Directory order is unspecified. Sorting makes the first path, the one Relink takes among
    // identical copies, the same from run to run.
    for (auto& [key, paths] : found) std::sort(paths.begin(), paths.end());
    return found;
}

// The candidates for a missing file: those of its very name when there are
// any (--loose takes the others only without them).
std::vector<fs::path> Candidates(const std::map<std::string, std::vector<fs::path>>& found, const std::string& name,
                                 bool loose) {
    const auto all = found.find(MatchKey(name, loose));
    if (all == found.end()) return {};
    std::vector<fs::path> exact;
    for (const fs::path& path : all->second) {
        // For "Kick.wav" under --loose, the key "kick" may hold both "kick.aif" and "Kick.wav",
        // and only the second is returned. Without --loose the key is the name itself, so this
        // keeps the whole list.
        if (Utf8Name(path.filename()) == name) exact.push_back(path);
    }
    return exact.empty() ? all->second : exact;
}

// True when every file holds the same bytes as the first.
bool IdenticalContents(const std::vector<fs::path>& paths) {
    // Needs at least one path. Sizes are compared first, so that files of different length are
    // told apart without reading them.
    const uintmax_t size = Look(Utf8Name(paths[0])).size;
    for (size_t i = 1; i < paths.size(); ++i) {
        if (Look(Utf8Name(paths[i])).size != size) return false;
    }
    std::ifstream first(paths[0], std::ios::binary);
    std::vector<std::ifstream> others;
    for (size_t i = 1; i < paths.size(); ++i) others.emplace_back(paths[i], std::ios::binary);
    std::vector<char> block(1 << 16);
    std::vector<char> other(block.size());
    // All files advance in step, one block of 65536 bytes at a time: 150000 bytes are read as
    // 65536, 65536 and 18928. Comparing the counts as well as the bytes catches a file that ends
    // early or stops being readable.
    while (first) {
        first.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize count = first.gcount();
        for (std::ifstream& in : others) {
            in.read(other.data(), static_cast<std::streamsize>(other.size()));
            if (in.gcount() != count || !std::equal(block.begin(), block.begin() + count, other.begin())) return false;
        }
    }
    // True only when the first file was read to its end. If it could not be opened the loop never
    // runs, and if a read failed the end was not reached; neither counts as identical.
    return first.eof();
}

// A path the document stores as absolute: POSIX, a drive, or a share.
bool IsAbsoluteAsStored(const std::u16string& path) {
    // Judged from the text, not by fs::path, whose rules follow the platform it runs on: on POSIX
    // it would call "D:\Takes\a.wav" relative.
    return path.starts_with(u"/") || path.starts_with(u"\\") || (path.size() >= 2 && path[1] == u':');
}

// Compares the files themselves, so two spellings or a link to one file match. An output that does
// not exist yet gives an error or false, and so counts as a different file.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(Utf8Path(a), Utf8Path(b), error) && !error;
}

}  // namespace

// Imports the document twice, once with its media paths resolved and once as stored, then looks
// for all missing files in a single walk of the search folders. Paths change only in the first
// session, which is the one exported. Success means that no file is left ambiguous or missing.
int Relink(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--search", true}, {"-o", true}, {"--in-place"}, {"--loose"}}, {"FILE"})) {
        return tool.Misuse(arguments.problem());
    }
    if (arguments.Values("--search").empty()) return tool.Misuse("missing --search DIR");
    // Equal answers mean that both options were given or neither was; exactly one is required, and
    // -o only once.
    if (arguments.Has("-o") == arguments.Has("--in-place") || arguments.Values("-o").size() > 1) {
        return tool.Misuse("give either -o OUT or --in-place");
    }
    const std::string input = arguments.positional()[0];
    const bool inPlace = arguments.Has("--in-place");
    if (inPlace && input == kStandardInput) return tool.Misuse("--in-place cannot save over standard input");
    const bool loose = arguments.Has("--loose");
    const std::string output = inPlace ? input : arguments.Value("-o");
    if (!inPlace && SameFile(input, output)) return tool.Misuse("-o names the input " + input + "; give --in-place to change it");
    const std::vector<std::string> folders = arguments.Values("--search");
    for (const std::string& folder : folders) {
        std::error_code error;
        if (fs::is_directory(Utf8Path(folder), error)) continue;
        Fail("cannot search " + folder + ": no such folder");
        return kExitFailed;
    }
    if (!InputExists(input)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    sim::Session stored;
    Run run(*plugin);
    if (!run.Register() || !run.Import(session, input)) return kExitFailed;
    PrintMessages(session);
    if (!run.Import(stored, input, MediaPaths::Stored)) return kExitFailed;

    std::vector<std::string> lines;
    // A stale absolute path beside a relative one that finds the file: the
    // export writes where the file was found.
    size_t refreshed = 0;
    // Both sessions come from the same input, so the same index means the same file. Nothing is
    // changed here: with "D:\Old\kick.wav" stored and an existing "/song/Audio/kick.wav" imported,
    // the session already holds the new path. The count matters later, since it alone is reason
    // enough to save in place.
    for (size_t i = 0; i < session.files.size() && i < stored.files.size(); ++i) {
        const sim::MediaFile& file = *session.files[i];
        const std::u16string& written = stored.files[i]->path;
        if (written == file.path || !IsAbsoluteAsStored(written) || !Look(Utf8(file.path)).exists) continue;
        lines.push_back("refreshed file " + std::to_string(file.id) + " " + Quote(written) + " -> " + Quote(file.path) +
                        " (found by its relative path)");
        ++refreshed;
    }

    // These point at objects owned by session.files, which must not lose entries while the list is
    // in use.
    std::vector<sim::MediaFile*> missing;
    std::set<std::string> keys;
    for (const auto& file : session.files) {
        if (Look(Utf8(file->path)).exists) continue;
        missing.push_back(file.get());
        const std::string name = FileName(Utf8(file->path));
        if (!name.empty()) keys.insert(MatchKey(name, loose));
    }
    const auto found = FindByName(folders, keys, loose, run.progress());

    // The report goes where the document does not.
    std::ostream& report = output == kStandardOutput ? std::cerr : std::cout;
    size_t relinked = 0;
    size_t ambiguous = 0;
    for (sim::MediaFile* file : missing) {
        const std::string name = FileName(Utf8(file->path));
        const std::vector<fs::path> paths = file->path.empty() ? std::vector<fs::path>() : Candidates(found, name, loose);
        if (paths.empty()) {
            lines.push_back("still missing " + FileTitle(*file));
            continue;
        }
        // Contents are read only when there is a choice to make, since comparing large media is
        // slow.
        const bool copies = paths.size() > 1 && IdenticalContents(paths);
        if (paths.size() > 1 && !copies) {
            std::string line = "ambiguous " + FileTitle(*file) + ":";
            for (size_t i = 0; i < paths.size(); ++i) {
                line += std::string(i ? ", " : " ") + Quote(Utf8Name(paths[i])) + " (" +
                        Bytes(Look(Utf8Name(paths[i])).size) + ")";
            }
            // The file keeps its old path in the session, and the sizes in the line help the user
            // choose.
            lines.push_back(line);
            ++ambiguous;
            continue;
        }
        const std::u16string path = qelcore::utility::UTF8to16(Utf8Name(paths[0]));
        std::string line = "relinked " + FileTitle(*file) + " -> " + Quote(path);
        const std::string taken = Utf8Name(paths[0].filename());
        if (taken != name) line += " (a loose match: " + Quote(taken) + " for " + Quote(name) + ")";
        if (copies) line += " (one of " + std::to_string(paths.size()) + " identical copies)";
        lines.push_back(line);
        // Assigned after the line is built, because FileTitle quotes the path: set earlier, the
        // report would show the new path on both sides of the arrow.
        file->path = path;
        ++relinked;
    }
    // Each missing file ends as relinked, ambiguous or neither, so this cannot drop below zero: 5
    // missing, 3 relinked and 1 ambiguous leave 1.
    const size_t stillMissing = missing.size() - relinked - ambiguous;

    // With nothing to change, the input is not rewritten, though the report and exit code still
    // follow. With -o the export runs regardless, so OUT is written even when no file was found.
    if (inPlace && relinked + refreshed == 0) {
        Fail("nothing relinked; " + input + " left unchanged");
    } else if (!run.Export(session, output, input)) {
        return kExitFailed;
    }
    // Printed only once the export has succeeded, so that no line claims a relink that was not
    // saved.
    for (const std::string& line : lines) report << line << "\n";
    report << relinked << " relinked, " << ambiguous << " ambiguous, " << stillMissing << " still missing";
    if (refreshed) report << ", " << refreshed << " refreshed";
    report << "\n";
    return ambiguous + stillMissing == 0 ? kExitOk : kExitFailed;
}

}  // namespace vspl::tool

// vmtx media and vmtx relink: the media files of a session, and finding the
// missing ones again by their file names.
#include <algorithm>
#include <cstdint>
#include <filesystem>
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
    if (!arguments.Parse(operands, {{"--missing"}})) return tool.Misuse(arguments.problem());
    if (arguments.positional().size() != 1) return tool.Misuse();
    const bool onlyMissing = arguments.Has("--missing");
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session)) return kExitFailed;
    PrintMessages(session);

    const MediaUses uses = FindMediaUses(session);
    bool anyMissing = false;
    for (const auto& file : session.files) {
        const OnDisk disk = Look(Utf8(file->path));
        anyMissing = anyMissing || !disk.exists;
        if (onlyMissing && disk.exists) continue;
        std::cout << FileTitle(*file) << ": " << (disk.exists ? "exists, " + Bytes(disk.size) : "missing");
        const auto clips = uses.clipsOfFile.find(file->id);
        if (clips == uses.clipsOfFile.end()) {
            std::cout << "; unused\n";
            continue;
        }
        std::cout << "; clips: ";
        for (size_t i = 0; i < clips->second.size(); ++i) std::cout << (i ? ", " : "") << clips->second[i];
        std::cout << "\n";
    }
    if (onlyMissing) return anyMissing ? kExitFailed : kExitOk;
    for (const std::string& clip : uses.dangling) std::cout << "clip naming no media file: " << clip << "\n";
    return kExitOk;
}

namespace {

// The last part of a path, after '/' or '\': sessions written on Windows
// name their files with either.
std::string FileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Every regular file under the folders whose name is one of `names`, each
// file once however many folders reach it. Folders that cannot be read are
// passed over; links to folders are not followed.
std::map<std::string, std::vector<fs::path>> FindByName(const std::vector<std::string>& folders,
                                                        const std::set<std::string>& names, ProgressLine& progress) {
    std::map<std::string, std::vector<fs::path>> found;
    std::set<fs::path> seen;
    size_t visited = 0;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator entry(Utf8Path(folder), fs::directory_options::skip_permission_denied, error);
        for (; !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            if (++visited % 1024 == 0) progress.Show("search " + std::to_string(visited) + " files");
            std::error_code ignored;
            if (!entry->is_regular_file(ignored)) continue;
            const std::string name = Utf8Name(entry->path().filename());
            if (!names.count(name)) continue;
            const fs::path canonical = fs::weakly_canonical(entry->path(), ignored);
            if (!seen.insert(ignored ? entry->path() : canonical).second) continue;
            found[name].push_back(fs::absolute(entry->path(), ignored).lexically_normal());
        }
    }
    progress.Clear();
    for (auto& [name, paths] : found) std::sort(paths.begin(), paths.end());
    return found;
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(Utf8Path(a), Utf8Path(b), error) && !error;
}

}  // namespace

int Relink(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--search", true}, {"-o", true}, {"--in-place"}})) {
        return tool.Misuse(arguments.problem());
    }
    if (arguments.positional().size() != 1 || arguments.Values("--search").empty()) return tool.Misuse();
    if (arguments.Has("-o") == arguments.Has("--in-place") || arguments.Values("-o").size() > 1) {
        return tool.Misuse("give either -o OUT or --in-place");
    }
    const std::string input = arguments.positional()[0];
    const bool inPlace = arguments.Has("--in-place");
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
    Run run(*plugin);
    if (!run.Register() || !run.Import(session, input)) return kExitFailed;
    PrintMessages(session);

    std::vector<sim::MediaFile*> missing;
    std::set<std::string> names;
    for (const auto& file : session.files) {
        if (Look(Utf8(file->path)).exists) continue;
        missing.push_back(file.get());
        const std::string name = FileName(Utf8(file->path));
        if (!name.empty()) names.insert(name);
    }
    const auto found = FindByName(folders, names, run.progress());

    // The report goes where the document does not.
    std::ostream& report = output == kStandardOutput ? std::cerr : std::cout;
    std::vector<std::string> lines;
    size_t relinked = 0;
    size_t ambiguous = 0;
    for (sim::MediaFile* file : missing) {
        const auto candidates = found.find(FileName(Utf8(file->path)));
        if (file->path.empty() || candidates == found.end()) {
            lines.push_back("still missing " + FileTitle(*file));
            continue;
        }
        const std::vector<fs::path>& paths = candidates->second;
        if (paths.size() > 1) {
            std::string line = "ambiguous " + FileTitle(*file) + ":";
            for (size_t i = 0; i < paths.size(); ++i) {
                line += std::string(i ? ", " : " ") + Quote(Utf8Name(paths[i])) + " (" +
                        Bytes(Look(Utf8Name(paths[i])).size) + ")";
            }
            lines.push_back(line);
            ++ambiguous;
            continue;
        }
        const std::u16string path = qelcore::utility::UTF8to16(Utf8Name(paths[0]));
        lines.push_back("relinked " + FileTitle(*file) + " -> " + Quote(path));
        file->path = path;
        ++relinked;
    }
    const size_t stillMissing = missing.size() - relinked - ambiguous;

    if (inPlace && relinked == 0) {
        Fail("nothing relinked; " + input + " left unchanged");
    } else if (!run.Export(session, output, input)) {
        return kExitFailed;
    }
    for (const std::string& line : lines) report << line << "\n";
    report << relinked << " relinked, " << ambiguous << " ambiguous, " << stillMissing << " still missing\n";
    return ambiguous + stillMissing == 0 ? kExitOk : kExitFailed;
}

}  // namespace vspl::tool

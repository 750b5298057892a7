// What every vmtx command shares: exit statuses, messages, the command's
// arguments, the plug-in (loaded on first use) and runs of it against
// in-memory sessions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tools/plugin_library.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // also: a difference or a missing file, for the commands that report them
inline constexpr int kExitUsage = 2;

// A file operand that names standard output (where a command writes a
// document) or standard input (where it reads one).
inline constexpr std::string_view kStandardOutput = "-";
inline constexpr std::string_view kStandardInput = "-";

// "vmtx: message" on standard error.
void Fail(const std::string& message);

// The sink's messages on standard error, one a line.
void PrintMessages(const sim::Session& session);

// False, with a message, when `path` names no regular file ("-", standard
// input, always exists).
bool InputExists(const std::string& path);

// A file of its own, made exclusively under a random name (no one can take
// the name first), removed with all that was made for it when it goes.
class PrivateFile {
public:
    // In the folder of `besidePath` when that folder takes a new file, else
    // (or with no `besidePath`) in a folder of its own in the temporary folder.
    explicit PrivateFile(const std::string* besidePath);
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const std::filesystem::path& path() const { return file_; }  // empty when none could be made
    const std::filesystem::path& folder() const { return folder_; }  // empty when beside `besidePath`

private:
    std::filesystem::path file_;
    std::filesystem::path folder_;
};

// Standard input in a private file in the current folder; null, with a
// message, when it cannot be read or written.
std::unique_ptr<PrivateFile> CopyOfStandardInput();

// Which media paths an import leaves in the host: where the plug-in finds
// each file from the document's folder, or the paths the document stores
// (its absolute path, or its relative one when it gives none), the same
// wherever the document lies.
enum class MediaPaths { Resolved, Stored };

// The operands of a command, split into positional ones and options, which
// may come anywhere. Each option is "--name" or "-x"; one that takes a value
// takes the next argument; after "--" every argument is positional.
class Arguments {
public:
    struct Option {
        std::string_view name;
        bool takesValue = false;
    };

    // False for an unknown option, a missing value, or positional operands
    // other than `names` (optional ones written "[NAME]", last), with
    // `problem` set in one line: "missing FILE".
    bool Parse(const std::vector<std::string>& operands, const std::vector<Option>& options,
               const std::vector<std::string_view>& names);
    const std::string& problem() const { return problem_; }

    const std::vector<std::string>& positional() const { return positional_; }
    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    // Every value of a repeatable option, in the order given.
    std::vector<std::string> Values(std::string_view name) const;
    std::string Value(std::string_view name) const;  // the last one; empty when absent

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> values_;
    std::string problem_;
};

// The command's access to the plug-in. Commands check their operands first
// and load the plug-in only then, so wrong usage never depends on it.
class Tool {
public:
    explicit Tool(std::string pluginPath) : pluginPath_(std::move(pluginPath)) {}

    // Null, with a message, when the library cannot be loaded.
    PluginLibrary* Plugin();

    // Wrong usage: answers kExitUsage; the usage is printed, then `problem`
    // when it is not empty.
    int Misuse(std::string problem = {});
    const std::string& problem() const { return problem_; }

private:
    std::string pluginPath_;
    std::string problem_;
    std::unique_ptr<PluginLibrary> plugin_;
    bool tried_ = false;
};

class ProgressLine;

// One run of the plug-in: registered by Register, shut down at the end. Each
// import or export drives a progress line on a terminal; a failed one prints
// the plug-in's messages and one error line.
class Run {
public:
    explicit Run(PluginLibrary& plugin);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool Register();
    // `path` "-" reads the document from standard input, as if it lay in
    // the current folder. With MediaPaths::Stored the plug-in imports a
    // copy that lies alone in a folder of its own, so that it finds no
    // media file from there. The host journals the calls only with
    // `journal`: a journal doubles the import's time and memory, and only
    // some commands read it.
    bool Import(sim::Session& session, const std::string& path, MediaPaths paths = MediaPaths::Resolved,
                bool journal = false);
    // To `path`, or with kStandardOutput through a private temporary file
    // copied to standard output: beside `besidePath` (so that relative media
    // paths are taken from that folder) when that folder takes a new file,
    // else in the temporary folder.
    bool Export(sim::Session& session, const std::string& path, const std::string& besidePath);

    ProgressLine& progress() { return *progress_; }

private:
    // `shown`, when given, replaces `path` in the plug-in's messages (a
    // private copy is named as the file it copies).
    bool Perform(sim::Session& session, bool importing, const std::string& what, const std::string& path,
                 const std::string& shown = {});

    PluginLibrary& plugin_;
    std::unique_ptr<ProgressLine> progress_;
    bool registered_ = false;
};

// The progress of long work as one line on standard error, only when it is a
// terminal; cleared when the work ends, with an escape sequence unless
// TERM=dumb or NO_COLOR is set.
class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool shown() const { return terminal_; }
    void Show(const std::string& text);
    void Clear();

private:
    bool terminal_;
    bool escapes_;
    bool written_ = false;
    size_t width_ = 0;  // of the longest text shown since the line was cleared
};

// Imports `path` into `session` in a run of its own: false when the input is
// missing or the import fails (both with their messages).
bool ImportSession(Tool& tool, const std::string& path, sim::Session& session,
                   MediaPaths paths = MediaPaths::Resolved, bool journal = false);

// The full path a host would pass; relative media paths are taken from its folder.
std::string AbsolutePath(const std::string& path);

}  // namespace vspl::tool

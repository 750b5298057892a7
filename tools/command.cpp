/*
 * Parses a command's operands, loads the plug-in on demand and drives its imports and exports
 * between in-memory sessions and files or the standard streams. ImportSession shows the order of
 * calls: check the input, get the library from Tool, construct a Run, Register, then Import.
 * Import and Export both end in Perform, which gives the plug-in a path first and the session
 * after it. Because the plug-in works on paths, standard input and standard output go through a
 * PrivateFile on disk. The progress line and the messages share standard error, so Perform clears
 * the line before it prints any.
 */
#include "tools/command.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#include "host/qelcore.h"
#include "hostsim/media_file.h"
#include "hostsim/plugin_host.h"
#include "hostsim/session.h"
#include "tools/utf8_path.h"

namespace vspl::tool {

void Fail(const std::string& message) { std::cerr << "vmtx: " << message << "\n"; }

// A message may bring its own line break; a second one would leave a blank line after it.
void PrintMessages(const sim::Session& session) {
    for (const std::string& message : session.messages) {
        std::cerr << message << (message.ends_with('\n') ? "" : "\n");
    }
}

bool InputExists(const std::string& path) {
    if (path == kStandardInput) return true;
    std::error_code error;
    // status follows symbolic links, so a link to a regular file passes. With the error_code a
    // failed lookup does not throw but gives a status that is not a regular file.
    const std::filesystem::file_status status = std::filesystem::status(Utf8Path(path), error);
    if (std::filesystem::is_regular_file(status)) return true;
    Fail("cannot read " + path + (std::filesystem::is_directory(status) ? ": is a directory" : ": no such file"));
    return false;
}

// Works on the text of the path, so the file need not exist yet: in /work, "a/../b.vmtx" becomes
// "/work/b.vmtx" and "-" becomes "/work/-", whose parent is the current folder. When the current
// folder cannot be had, the path comes back as given.
std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(path), error);
    return error ? path : Utf8Name(absolute.lexically_normal());
}

// Adds to what the object already holds, so each Arguments parses one list of operands. After
// false, the operands read before the problem stay in place.
bool Arguments::Parse(const std::vector<std::string>& operands, const std::vector<Option>& options,
                      const std::vector<std::string_view>& names) {
    bool optionsEnded = false;
    for (size_t i = 0; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        // Only the first "--" is dropped; a later one is an ordinary positional operand.
        if (!optionsEnded && operand == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || operand.size() < 2 || operand[0] != '-') {
            positional_.push_back(operand);  // "-" is an operand: standard input or output
            continue;
        }
        // Names must match in full, so "--name=value" is an unknown option.
        const Option* option = nullptr;
        for (const Option& candidate : options) {
            if (candidate.name == operand) option = &candidate;
        }
        if (!option) {
            problem_ = "unknown option " + operand;
            return false;
        }
        // The entry is made even for an option without a value: Has looks for the key, and the
        // list behind it stays empty.
        std::vector<std::string>& values = values_[operand];
        if (!option->takesValue) continue;
        if (i + 1 >= operands.size()) {
            problem_ = operand + " needs a value";
            return false;
        }
        // The next operand is taken unseen, even one that starts with "-", and the index moves
        // past it so that it is not read again as an operand.
        values.push_back(operands[++i]);
    }
    // With the names "FILE" and "[OUT]" one operand is required. None given makes names[0] the
    // missing one, "missing FILE"; this indexing is why optional names must come last.
    const size_t required = static_cast<size_t>(
        std::count_if(names.begin(), names.end(), [](std::string_view name) { return !name.starts_with('['); }));
    if (positional_.size() < required) {
        problem_ = "missing " + std::string(names[positional_.size()]);
        return false;
    }
    if (positional_.size() > names.size()) {
        problem_ = "unexpected operand " + positional_[names.size()];
        return false;
    }
    return true;
}

// An absent option and one that takes no value both give an empty list; Has tells them apart.
std::vector<std::string> Arguments::Values(std::string_view name) const {
    const auto found = values_.find(std::string(name));
    return found == values_.end() ? std::vector<std::string>() : found->second;
}

std::string Arguments::Value(std::string_view name) const {
    const std::vector<std::string> values = Values(name);
    return values.empty() ? std::string() : values.back();
}

PluginLibrary* Tool::Plugin() {
    // Set before the load, so a failure is reported once and later calls answer null silently. The
    // Tool keeps ownership of the library it returns.
    if (!tried_) {
        tried_ = true;
        std::string error;
        plugin_ = PluginLibrary::Load(pluginPath_, error);
        if (!plugin_) Fail("cannot load the plug-in " + pluginPath_ + ": " + error);
    }
    return plugin_.get();
}

// Prints nothing itself: it keeps the problem for problem() and answers the status, so a command
// can return the call directly.
int Tool::Misuse(std::string problem) {
    problem_ = std::move(problem);
    return kExitUsage;
}

namespace {

// TERM=dumb and NO_COLOR ask for no escape sequences.
bool EscapesWanted() {
    const char* term = std::getenv("TERM");
    const char* noColor = std::getenv("NO_COLOR");
    // NO_COLOR counts only when it is not empty, and an unset TERM still allows escapes.
    return !(term && std::string_view(term) == "dumb") && !(noColor && *noColor);
}

}  // namespace

ProgressLine::ProgressLine() : terminal_(isatty(STDERR_FILENO) == 1), escapes_(EscapesWanted()) {}
ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const std::string& text) {
    // written_ stays false here, so Clear does nothing either when standard error is not a
    // terminal.
    if (!terminal_) return;
    // Without escapes a shorter text covers the rest of a longer one with spaces.
    const size_t cover = escapes_ || text.size() >= width_ ? 0 : width_ - text.size();
    std::fprintf(stderr, "\r%s%s", text.c_str(), std::string(cover, ' ').c_str());
    std::fflush(stderr);
    // Keeps the longest width: after texts of 12 and then 10 characters it is still 12, which is
    // what Clear must cover with spaces when it has no escapes.
    width_ = std::max(width_, text.size());
    written_ = true;
}

// Does nothing when no text stands on the line, so Perform and both destructors may each call it.
void ProgressLine::Clear() {
    if (!written_) return;
    if (escapes_) {
        std::fputs("\r\033[K", stderr);
    } else {
        std::fprintf(stderr, "\r%s\r", std::string(width_, ' ').c_str());
    }
    std::fflush(stderr);
    written_ = false;
    width_ = 0;
}

// Keeps a reference, so the library must outlive the run.
Run::Run(PluginLibrary& plugin) : plugin_(plugin), progress_(std::make_unique<ProgressLine>()) {}

Run::~Run() {
    progress_->Clear();
    if (registered_) plugin_.Shutdown();
}

namespace {

// The plug-in says why a save failed on this channel of its trace, which goes
// to standard error: the reason comes just before the failure's own line.
void EnableSaveFailureTrace() {
    // Adds to the user's own setting: "a" becomes "a,app::SessionSave". A value that already names
    // the channel is left alone, so further runs in the same process do not make it grow.
    static constexpr char kChannel[] = "app::SessionSave";
    const char* setting = std::getenv("VMTX_TRACE");
    if (setting && std::string_view(setting).find(kChannel) != std::string_view::npos) return;
    const std::string enabled = setting && *setting ? std::string(setting) + "," + kChannel : kChannel;
#ifdef _WIN32
    _putenv_s("VMTX_TRACE", enabled.c_str());
#else
    setenv("VMTX_TRACE", enabled.c_str(), 1);
#endif
}

}  // namespace

bool Run::Register() {
    EnableSaveFailureTrace();
    sim::Registrar registrar;
    const int32_t code = plugin_.Register(registrar);
    // Set whatever the code is, so the destructor shuts the plug-in down after a failed
    // registration too.
    registered_ = true;
    if (code != kOk) Fail("registration of the plug-in failed (code " + std::to_string(code) + ")");
    return code == kOk;
}

namespace {

// Eight hexadecimal digits, padded with zeros: 255 gives "000000ff". A name may still be taken;
// CreateExclusively finds that out and the caller draws another.
std::string RandomName(const std::string& prefix) {
    std::random_device random;
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    return prefix + suffix;
}

// Creates `file` if no file has its name yet, readable by its owner only.
bool CreateExclusively(const std::filesystem::path& file) {
#ifdef _WIN32
    const int descriptor = _wopen(file.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return false;
    _close(descriptor);
#else
    // O_EXCL makes the test and the creation one step, so no other process can slip in between
    // them. The descriptor is closed at once; the empty file holds the name until it is written by
    // path.
    const int descriptor = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    ::close(descriptor);
#endif
    return true;
}

// The file's bytes; false when it cannot be read.
bool ReadBytes(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file gives no bytes and true; one that does not open has the fail bit without the
    // end-of-file bit, hence false.
    return in.good() || in.eof();
}

bool WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, because bytes still in the buffer are written only now, and a full
    // disk may show only then.
    out.close();
    return !out.fail();
}

// Standard input is read once; a command that imports "-" twice (relink
// does) gets the same bytes again.
bool ReadStandardInput(std::string& bytes) {
    static std::string read;
    static bool done = false;
    static bool good = false;
    if (!done) {
#ifdef _WIN32
        // Text mode would turn CR LF into LF and change the document's bytes.
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        read.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        good = !std::cin.bad();
        done = true;
    }
    bytes = read;
    return good;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again. An empty `from` would match everywhere and never end, hence the test.
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool WriteToStandardOutput(const std::string& bytes) {
#ifdef _WIN32
    // Text already buffered must leave under the old mode before the mode changes.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // the document's bytes, line ends untouched
#endif
    std::cout.flush();
    // A short write is remembered but the flush still runs: buffered bytes can fail as late as
    // that, and either failure makes the result false.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}

}  // namespace

PrivateFile::PrivateFile(const std::string* besidePath) {
    if (besidePath) {
        const std::filesystem::path beside = Utf8Path(AbsolutePath(*besidePath)).parent_path();
        // Several tries cover a name already taken; in a folder that takes no new file all of them
        // fail, and the temporary folder below is used instead.
        for (int attempt = 0; attempt < 8 && file_.empty(); ++attempt) {
            const std::filesystem::path candidate = beside / RandomName(".vmtx-private-");
            if (CreateExclusively(candidate)) file_ = candidate;
        }
    }
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 8 && file_.empty() && !error; ++attempt) {
        const std::filesystem::path candidate = temporary / RandomName("vmtx-");
        // False without an error means the name exists, so another is drawn; with an error the
        // loop's condition ends it.
        if (!std::filesystem::create_directory(candidate, error)) continue;
        // The folder is closed to others before the file is made in it, which is why the file can
        // have a fixed name.
        std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
        folder_ = candidate;
        if (CreateExclusively(candidate / "session.vmtx")) file_ = candidate / "session.vmtx";
    }
}

PrivateFile::~PrivateFile() {
    std::error_code ignored;
    // The file goes first, since remove takes only an empty folder. The error code keeps the
    // destructor from throwing.
    if (!file_.empty()) std::filesystem::remove(file_, ignored);
    if (!folder_.empty()) std::filesystem::remove(folder_, ignored);
}

std::unique_ptr<PrivateFile> CopyOfStandardInput() {
    std::string bytes;
    if (!ReadStandardInput(bytes)) {
        Fail("cannot read standard input");
        return nullptr;
    }
    // Only the parent folder of this path counts, and for "-" that is the current folder.
    const std::string current = "-";
    auto copy = std::make_unique<PrivateFile>(&current);
    if (copy->path().empty() || !WriteBytes(copy->path(), bytes)) {
        Fail("cannot make a private copy of standard input");
        return nullptr;
    }
    return copy;
}

bool Run::Import(sim::Session& session, const std::string& path, MediaPaths paths, bool journal) {
    session.journaling = journal;
    const bool standardInput = path == kStandardInput;
    // Only this case lets the plug-in read the document where it lies; the others import a copy.
    if (!standardInput && paths == MediaPaths::Resolved) return Perform(session, true, "import of " + path, path);
    const std::string shown = standardInput ? "standard input" : path;
    std::string bytes;
    if (standardInput ? !ReadStandardInput(bytes) : !ReadBytes(Utf8Path(path), bytes)) {
        Fail("cannot read " + shown);
        return false;
    }
    // Standard input lies in the current folder.
    const std::string current = "-";
    // Without a path beside it the copy gets a folder of its own, and folder() is then set, as the
    // prefix removal below needs.
    const PrivateFile copy(paths == MediaPaths::Resolved ? &current : nullptr);
    if (copy.path().empty() || !WriteBytes(copy.path(), bytes)) {
        Fail("cannot make a private copy of " + shown);
        return false;
    }
    const std::string copyName = Utf8Name(copy.path());
    const bool imported = Perform(session, true, "import of " + shown, copyName, shown);
    if (paths == MediaPaths::Stored) {
        // A relative path was resolved against the copy's folder; it is
        // given back as the document wrote it.
        const std::u16string folder = qelcore::utility::UTF8to16(Utf8Name(copy.folder())) + u"/";
        // With the copy in /tmp/vmtx-000000ff, "/tmp/vmtx-000000ff/audio/a.wav" goes back to
        // "audio/a.wav". Paths outside that folder stay as they are.
        for (const auto& file : session.files) {
            if (file->path.starts_with(folder)) file->path.erase(0, folder.size());
        }
    }
    return imported;
}

// For standard output the document is exported to a private file and read into memory first, so a
// failed export writes nothing there. `besidePath` matters only in that case.
bool Run::Export(sim::Session& session, const std::string& path, const std::string& besidePath) {
    if (path != kStandardOutput) return Perform(session, false, "export to " + path, path);
    std::string bytes;
    {
        // Gone before the copy, which a closed pipe can end at any byte.
        const PrivateFile temporary(&besidePath);
        if (temporary.path().empty()) {
            Fail("cannot create a temporary file for the document");
            return false;
        }
        const std::string temporaryName = Utf8Name(temporary.path());
        if (!Perform(session, false, "export to standard output (through " + temporaryName + ")", temporaryName))
            return false;
        if (!ReadBytes(temporary.path(), bytes)) {
            Fail("cannot read back " + temporaryName);
            return false;
        }
    }
    if (!WriteToStandardOutput(bytes)) {
        Fail("cannot write the document to standard output");
        return false;
    }
    return true;
}

namespace {

// An export reports the first four of its seven steps; the line counts to
// the last step it reports.
constexpr int32_t kExportReportedSteps = 4;

// "XML FATAL ERROR: (line: 2, col: 6) [ /path] expected end of tag 'x'"
// read as "line 2, column 6: expected end of tag 'x'".
std::string FatalErrorInWords(const std::string& message) {
    static constexpr std::string_view kPrefix = "XML FATAL ERROR: (line: ";
    // An empty answer means the message has another form, and the caller then quotes it whole.
    if (!message.starts_with(kPrefix)) return {};
    const size_t comma = message.find(", col: ", kPrefix.size());
    const size_t close = message.find(')', kPrefix.size());
    const size_t text = message.find("] ", kPrefix.size());
    // A comma behind the bracket would make the length of the column text wrap around.
    if (comma == std::string::npos || close == std::string::npos || text == std::string::npos || comma > close)
        return {};
    // 7 is the length of ", col: " and 2 that of "] ". In the example above, this cuts out "2",
    // "6" and the text after the path.
    std::string words = "line " + message.substr(kPrefix.size(), comma - kPrefix.size()) + ", column " +
                        message.substr(comma + 7, close - comma - 7) + ": " + message.substr(text + 2);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.pop_back();
    return words;
}

// Why an import or export failed, in words: from the plug-in's last message
// and, for an export, from the folder it was to write in.
std::string FailureInWords(const sim::Session& session, bool importing, const std::string& path) {
    std::string last = session.messages.empty() ? std::string() : session.messages.back();
    while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
    if (importing) {
        const std::string fatal = FatalErrorInWords(last);
        if (!fatal.empty()) return "the document is not well-formed XML at " + fatal;
        if (!last.empty()) return "the plug-in refused it: " + last;
        return "the plug-in refused the document and gave no reason (vmtx check shows what it finds)";
    }
    if (!last.empty()) return "the plug-in could not write it: " + last;
    std::error_code error;
    const std::filesystem::path folder = Utf8Path(AbsolutePath(path)).parent_path();
    // Looked at only when the plug-in left no message, since its own reason says more.
    if (!std::filesystem::is_directory(folder, error)) return "the folder " + Utf8Name(folder) + " does not exist";
    return "the plug-in could not write the document in " + Utf8Name(folder);
}

}  // namespace

bool Run::Perform(sim::Session& session, bool importing, const std::string& what, const std::string& path,
                  const std::string& shown) {
    const std::string operation = importing ? "import" : "export";
    int32_t shownTotal = 0;
    int32_t shownStep = 0;
    if (progress_->shown()) {
        // The callback holds references to locals of this call, so it is taken off the session
        // again once the plug-in returns.
        session.onProgress = [&](const sim::Progress& progress) {
            // An export with a total of 7 counts to 4, so its third step shows as "export 3/4".
            shownTotal = importing ? progress.total : std::min(progress.total, kExportReportedSteps);
            shownStep = std::min(progress.step, shownTotal);
            progress_->Show(operation + " " + std::to_string(shownStep) + "/" + std::to_string(shownTotal));
        };
    }
    progress_->Clear();
    // Kept in a local so that it outlives both the call that sets the path and the import or
    // export after it.
    sim::PathSource source(qelcore::utility::UTF8to16(AbsolutePath(path)));
    int32_t code = plugin_.SetFilePath(source);
    if (code == kOk) code = importing ? plugin_.Import(*session.ImportSide()) : plugin_.Export(*session.ExportSide());
    session.onProgress = nullptr;
    // Done: the line shows its end before it goes.
    if (code == kOk && shownStep < shownTotal)
        progress_->Show(operation + " " + std::to_string(shownTotal) + "/" + std::to_string(shownTotal));
    progress_->Clear();
    // Done on success too, as the messages stay in the session, and before FailureInWords, which
    // quotes the last of them.
    if (!shown.empty()) {
        for (std::string& message : session.messages) ReplaceAll(message, path, shown);
    }
    if (code == kOk) return true;
    PrintMessages(session);
    Fail(what + " failed: " + FailureInWords(session, importing, path) + " (code " + std::to_string(code) + ", " +
         DescribeResult(code) + ")");
    return false;
}

// A missing input is reported without loading the plug-in. The run ends on return, so the plug-in
// is shut down by the time the caller uses the session.
bool ImportSession(Tool& tool, const std::string& path, sim::Session& session, MediaPaths paths, bool journal) {
    if (!InputExists(path)) return false;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return false;
    Run run(*plugin);
    return run.Register() && run.Import(session, path, paths, journal);
}

}  // namespace vspl::tool

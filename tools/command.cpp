#include "tools/command.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <system_error>

#include "host/qelcore.h"
#include "hostsim/plugin_host.h"
#include "hostsim/session.h"
#include "tools/utf8_path.h"

namespace vspl::tool {

void Fail(const std::string& message) { std::cerr << "vmtx: " << message << "\n"; }

void PrintMessages(const sim::Session& session) {
    for (const std::string& message : session.messages) {
        std::cerr << message << (message.ends_with('\n') ? "" : "\n");
    }
}

bool InputExists(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(Utf8Path(path), error)) return true;
    Fail("cannot read " + path + ": no such file");
    return false;
}

std::string AbsolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(path), error);
    return error ? path : Utf8Name(absolute.lexically_normal());
}

bool Arguments::Parse(const std::vector<std::string>& operands, const std::vector<Option>& options) {
    for (size_t i = 0; i < operands.size(); ++i) {
        const std::string& operand = operands[i];
        if (operand.size() < 2 || operand[0] != '-') {
            positional_.push_back(operand);  // "-" is an operand: standard output
            continue;
        }
        const Option* option = nullptr;
        for (const Option& candidate : options) {
            if (candidate.name == operand) option = &candidate;
        }
        if (!option) {
            problem_ = "unknown option " + operand;
            return false;
        }
        std::vector<std::string>& values = values_[operand];
        if (!option->takesValue) continue;
        if (i + 1 >= operands.size()) {
            problem_ = operand + " needs a value";
            return false;
        }
        values.push_back(operands[++i]);
    }
    return true;
}

std::vector<std::string> Arguments::Values(std::string_view name) const {
    const auto found = values_.find(std::string(name));
    return found == values_.end() ? std::vector<std::string>() : found->second;
}

std::string Arguments::Value(std::string_view name) const {
    const std::vector<std::string> values = Values(name);
    return values.empty() ? std::string() : values.back();
}

PluginLibrary* Tool::Plugin() {
    if (!tried_) {
        tried_ = true;
        std::string error;
        plugin_ = PluginLibrary::Load(pluginPath_, error);
        if (!plugin_) Fail("cannot load the plug-in " + pluginPath_ + ": " + error);
    }
    return plugin_.get();
}

int Tool::Misuse(std::string problem) {
    problem_ = std::move(problem);
    return kExitUsage;
}

ProgressLine::ProgressLine() : terminal_(isatty(STDERR_FILENO) == 1) {}
ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const std::string& text) {
    if (!terminal_) return;
    std::fprintf(stderr, "\r%s", text.c_str());
    std::fflush(stderr);
    written_ = true;
}

void ProgressLine::Clear() {
    if (!written_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    written_ = false;
}

Run::Run(PluginLibrary& plugin) : plugin_(plugin), progress_(std::make_unique<ProgressLine>()) {}

Run::~Run() {
    progress_->Clear();
    if (registered_) plugin_.Shutdown();
}

bool Run::Register() {
    sim::Registrar registrar;
    const int32_t code = plugin_.Register(registrar);
    registered_ = true;
    if (code != kOk) Fail("registration of the plug-in failed (code " + std::to_string(code) + ")");
    return code == kOk;
}

bool Run::Import(sim::Session& session, const std::string& path) {
    return Perform(session, true, "import of " + path, path);
}

namespace {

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
    const int descriptor = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (descriptor < 0) return false;
    ::close(descriptor);
#endif
    return true;
}

// A file of its own for a document on its way to standard output, and
// everything made for it, removed when it goes.
class PrivateFile {
public:
    // Beside `besidePath` when its folder takes a new file (so that relative
    // media paths are those of a document there), else in a folder of its
    // own in the temporary folder. Names are random and created exclusively,
    // so no one can take them first.
    explicit PrivateFile(const std::string& besidePath) {
        const std::filesystem::path beside = Utf8Path(AbsolutePath(besidePath)).parent_path();
        for (int attempt = 0; attempt < 8 && file_.empty(); ++attempt) {
            const std::filesystem::path candidate = beside / RandomName(".vmtx-standard-output-");
            if (CreateExclusively(candidate)) file_ = candidate;
        }
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        for (int attempt = 0; attempt < 8 && file_.empty() && !error; ++attempt) {
            const std::filesystem::path candidate = temporary / RandomName("vmtx-");
            if (!std::filesystem::create_directory(candidate, error)) continue;
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
            folder_ = candidate;
            if (CreateExclusively(candidate / "standard-output.vmtx")) file_ = candidate / "standard-output.vmtx";
        }
    }
    ~PrivateFile() {
        std::error_code ignored;
        if (!file_.empty()) std::filesystem::remove(file_, ignored);
        if (!folder_.empty()) std::filesystem::remove(folder_, ignored);
    }
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    const std::filesystem::path& path() const { return file_; }  // empty when none could be made

private:
    std::filesystem::path file_;
    std::filesystem::path folder_;
};

// The file's bytes; false when it cannot be read.
bool ReadBytes(const std::filesystem::path& file, std::string& bytes) {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.good() || in.eof();
}

bool WriteToStandardOutput(const std::string& bytes) {
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // the document's bytes, line ends untouched
#endif
    std::cout.flush();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    return std::fflush(stdout) == 0 && written;
}

}  // namespace

bool Run::Export(sim::Session& session, const std::string& path, const std::string& besidePath) {
    if (path != kStandardOutput) return Perform(session, false, "export to " + path, path);
    std::string bytes;
    {
        // Gone before the copy, which a closed pipe can end at any byte.
        const PrivateFile temporary(besidePath);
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

bool Run::Perform(sim::Session& session, bool importing, const std::string& what, const std::string& path) {
    const std::string operation = importing ? "import" : "export";
    if (progress_->shown()) {
        session.onProgress = [this, &operation](const sim::Progress& progress) {
            progress_->Show(operation + " " + std::to_string(progress.step) + "/" + std::to_string(progress.total));
        };
    }
    progress_->Clear();
    sim::PathSource source(qelcore::utility::UTF8to16(AbsolutePath(path)));
    int32_t code = plugin_.SetFilePath(source);
    if (code == kOk) code = importing ? plugin_.Import(*session.ImportSide()) : plugin_.Export(*session.ExportSide());
    session.onProgress = nullptr;
    progress_->Clear();
    if (code == kOk) return true;
    PrintMessages(session);
    Fail(what + " failed (code " + std::to_string(code) + ", " + DescribeResult(code) + ")");
    return false;
}

bool ImportSession(Tool& tool, const std::string& path, sim::Session& session) {
    if (!InputExists(path)) return false;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return false;
    Run run(*plugin);
    return run.Register() && run.Import(session, path);
}

}  // namespace vspl::tool

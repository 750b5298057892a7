#include "tools/command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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

bool Run::Import(sim::Session& session, const std::string& path, bool journal) {
    session.journaling = journal;
    return Perform(session, true, "import of " + path, path);
}

namespace {

// A name beside `besidePath` that no other run of vmtx uses at the same time.
std::filesystem::path TemporaryBeside(const std::string& besidePath) {
    std::filesystem::path folder = Utf8Path(AbsolutePath(besidePath)).parent_path();
    return folder / (".vmtx-" + std::to_string(getpid()) + "-standard-output.vmtx");
}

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
    const std::filesystem::path temporary = TemporaryBeside(besidePath);
    const std::string temporaryName = Utf8Name(temporary);
    std::string bytes;
    bool exported = Perform(session, false, "export to standard output (through " + temporaryName + ")", temporaryName);
    if (exported && !ReadBytes(temporary, bytes)) {
        Fail("cannot read back " + temporaryName);
        exported = false;
    }
    // Gone before the copy, which a closed pipe can end at any byte.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (exported && !WriteToStandardOutput(bytes)) {
        Fail("cannot write the document to standard output");
        exported = false;
    }
    return exported;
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

bool ImportSession(Tool& tool, const std::string& path, sim::Session& session, bool journal) {
    if (!InputExists(path)) return false;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return false;
    Run run(*plugin);
    return run.Register() && run.Import(session, path, journal);
}

}  // namespace vspl::tool

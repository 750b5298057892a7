// vmtx: drives the session plug-in the way the host does, against the
// in-memory host, to inspect, trace, round-trip and produce session files.
#ifdef _WIN32
#include <windows.h>
#endif
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tools/generate.h"
#include "tools/plugin_library.h"
#include "tools/session_summary.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr char kUsage[] =
    "usage: vmtx [--plugin PATH] COMMAND ARGS\n"
    "commands:\n"
    "  info FILE           import FILE and print a summary of the session\n"
    "  trace FILE          print every call an import of FILE makes on the host\n"
    "  roundtrip IN OUT    import IN and export the same session to OUT\n"
    "  sample OUT          export the sample session to OUT\n"
    "  generate OUT MB [SEED]  export a synthetic session of about MB megabytes to OUT\n"
    "options:\n"
    "  --plugin PATH       the plug-in to load (default: VmtxNative.vspl beside vmtx)\n";

struct Arguments {
    std::string plugin;
    std::string command;
    std::vector<std::string> operands;
};

// Parses the command line; false when it is not a valid use.
bool ParseArguments(int argc, char** argv, Arguments& arguments) {
    int next = 1;
    if (next < argc && std::string(argv[next]) == "--plugin") {
        if (next + 1 >= argc) return false;
        arguments.plugin = argv[next + 1];
        next += 2;
    }
    if (next >= argc) return false;
    arguments.command = argv[next++];
    for (; next < argc; ++next) arguments.operands.emplace_back(argv[next]);
    const size_t wanted = arguments.command == "info" || arguments.command == "trace" ? 1
                          : arguments.command == "roundtrip"                        ? 2
                          : arguments.command == "sample"                           ? 1
                                                                                    : 0;
    return wanted != 0 && arguments.operands.size() == wanted;
}

void Fail(const std::string& message) { std::cerr << "vmtx: " << message << "\n"; }

// The sink's messages, one a line (most already end with a line feed).
void PrintMessages(const sim::Session& session) {
    for (const std::string& message : session.messages) {
        std::cerr << message << (message.ends_with('\n') ? "" : "\n");
    }
}

// The progress of the running operation as one line on a terminal.
class ProgressLine {
public:
    explicit ProgressLine(sim::Session& session) : session_(session) {
        if (isatty(STDERR_FILENO) != 1) return;
        session.onProgress = [this](const sim::Progress& progress) {
            std::fprintf(stderr, "\r%s %d/%d", operation_.c_str(), progress.step, progress.total);
            std::fflush(stderr);
            written_ = true;
        };
    }
    ~ProgressLine() {
        Clear();
        session_.onProgress = nullptr;
    }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Begin(std::string operation) {
        Clear();
        operation_ = std::move(operation);
    }
    void Clear() {
        if (!written_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        written_ = false;
    }

private:
    sim::Session& session_;
    bool written_ = false;
    std::string operation_;
};

// One run of the plug-in: registered at construction, shut down at the end.
class Run {
public:
    Run(PluginLibrary& plugin, sim::Session& session) : plugin_(plugin), session_(session), progress_(session) {}
    ~Run() {
        progress_.Clear();
        if (registered_) plugin_.Shutdown();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    bool Register() {
        sim::Registrar registrar;
        const int32_t code = plugin_.Register(registrar);
        registered_ = true;
        if (code != kOk) Fail("registration of the plug-in failed (code " + std::to_string(code) + ")");
        return code == kOk;
    }

    bool Import(const std::string& path) {
        progress_.Begin("import");
        return Perform("import of " + path, path, [this] { return plugin_.Import(*session_.ImportSide()); });
    }

    bool Export(const std::string& path) {
        progress_.Begin("export");
        return Perform("export to " + path, path, [this] { return plugin_.Export(*session_.ExportSide()); });
    }

private:
    template <class Operation>
    bool Perform(const std::string& what, const std::string& path, Operation operation) {
        sim::PathSource source(qelcore::utility::UTF8to16(AbsolutePath(path)));
        int32_t code = plugin_.SetFilePath(source);
        if (code == kOk) code = operation();
        progress_.Clear();
        if (code == kOk) return true;
        PrintMessages(session_);
        Fail(what + " failed (code " + std::to_string(code) + ", " + DescribeResult(code) + ")");
        return false;
    }

    // The full path a host would pass; relative media paths are taken from its folder.
    static std::string AbsolutePath(const std::string& path) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(path), error);
        return error ? path : Utf8Name(absolute.lexically_normal());
    }

    PluginLibrary& plugin_;
    sim::Session& session_;
    ProgressLine progress_;
    bool registered_ = false;
};

bool InputExists(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_regular_file(Utf8Path(path), error)) return true;
    Fail("cannot read " + path + ": no such file");
    return false;
}

int Info(PluginLibrary& plugin, const std::string& file) {
    if (!InputExists(file)) return kExitFailed;
    sim::Session session;
    Run run(plugin, session);
    if (!run.Register() || !run.Import(file)) return kExitFailed;
    PrintSummary(session, std::cout);
    return kExitOk;
}

int Trace(PluginLibrary& plugin, const std::string& file) {
    if (!InputExists(file)) return kExitFailed;
    sim::Session session;
    Run run(plugin, session);
    if (!run.Register()) return kExitFailed;
    const bool imported = run.Import(file);
    for (const std::string& line : session.journal) std::cout << line << "\n";
    return imported ? kExitOk : kExitFailed;
}

int Roundtrip(PluginLibrary& plugin, const std::string& in, const std::string& out) {
    if (!InputExists(in)) return kExitFailed;
    sim::Session session;
    Run run(plugin, session);
    if (!run.Register() || !run.Import(in) || !run.Export(out)) return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

int Sample(PluginLibrary& plugin, const std::string& out) {
    sim::Session session;
    sim::BuildSampleSession(session);
    Run run(plugin, session);
    if (!run.Register() || !run.Export(out)) return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

int Main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::cout << kUsage;
        return kExitOk;
    }
    if (IsGenerateCommand(argc, argv)) return Generate(argc, argv);
    Arguments arguments;
    if (!ParseArguments(argc, argv, arguments)) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    const std::string pluginPath = arguments.plugin.empty() ? DefaultPluginPath() : arguments.plugin;
    std::string error;
    const std::unique_ptr<PluginLibrary> plugin = PluginLibrary::Load(pluginPath, error);
    if (!plugin) {
        Fail("cannot load the plug-in " + pluginPath + ": " + error);
        return kExitFailed;
    }
    const std::vector<std::string>& operands = arguments.operands;
    if (arguments.command == "info") return Info(*plugin, operands[0]);
    if (arguments.command == "trace") return Trace(*plugin, operands[0]);
    if (arguments.command == "roundtrip") return Roundtrip(*plugin, operands[0], operands[1]);
    return Sample(*plugin, operands[0]);
}

}  // namespace
}  // namespace vspl::tool

#ifdef _WIN32
// Windows gives the arguments in UTF-16 (built with -municode); the command
// works in UTF-8 throughout, on the console too.
int wmain(int argc, wchar_t** wideArgv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::wstring_view wide(wideArgv[i]);
        arguments.push_back(qelcore::utility::UTF16to8(std::u16string(wide.begin(), wide.end())));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    SetConsoleOutputCP(CP_UTF8);
    // The progress line clears itself with an escape sequence.
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return vspl::tool::Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return vspl::tool::Main(argc, argv); }
#endif

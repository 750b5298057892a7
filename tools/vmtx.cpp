// vmtx: drives the session plug-in the way the host does, against the
// in-memory host, to inspect, compare, repair, trace, round-trip and produce
// session files.
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tools/check.h"
#include "tools/command.h"
#include "tools/commands.h"
#include "tools/generate.h"
#include "tools/plugin_library.h"
#include "tools/session_summary.h"

namespace vspl::tool {
namespace {

int Info(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--json"}})) return tool.Misuse(arguments.problem());
    if (arguments.positional().size() != 1) return tool.Misuse();
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session)) return kExitFailed;
    if (arguments.Has("--json")) {
        std::cout << SummaryJson(session).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        PrintSummary(session, std::cout);
    }
    return kExitOk;
}

int Trace(Tool& tool, const Operands& operands) {
    if (operands.size() != 1) return tool.Misuse();
    const std::string& file = operands[0];
    if (!InputExists(file)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    Run run(*plugin);
    if (!run.Register()) return kExitFailed;
    const bool imported = run.Import(session, file, true);
    for (const std::string& line : session.journal) std::cout << line << "\n";
    return imported ? kExitOk : kExitFailed;
}

int Roundtrip(Tool& tool, const Operands& operands) {
    if (operands.size() != 2) return tool.Misuse();
    const std::string& in = operands[0];
    if (!InputExists(in)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    Run run(*plugin);
    if (!run.Register() || !run.Import(session, in) || !run.Export(session, operands[1], in)) return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

int Sample(Tool& tool, const Operands& operands) {
    if (operands.size() != 1) return tool.Misuse();
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    sim::BuildSampleSession(session);
    Run run(*plugin);
    // On standard output the document is written as if it lay in the current folder.
    if (!run.Register() || !run.Export(session, operands[0], "vmtx.vmtx")) return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

// One row a command: its name, operands, one line for the usage, the text of
// `vmtx COMMAND --help`, and what runs it.
struct Command {
    std::string_view name;
    std::string_view operands;
    std::string_view summary;
    std::string_view help;
    int (*run)(Tool& tool, const Operands& operands);
};

constexpr Command kCommands[] = {
    {"info", "FILE [--json]", "import FILE and print a summary of the session",
     "Prints the header, tracks, clips, media files (marking missing ones), racks, sends,\n"
     "device, clip groups, metronome, session state, properties and the plug-in's messages.\n"
     "--json prints the same summary as JSON.\n",
     Info},
    {"media", "FILE [--missing]", "list the media files, their clips, and which are missing",
     "One line a media file: id, resolved path, whether it exists and its size, and the\n"
     "clips (track and clip id) that use it, or \"unused\"; then the clips whose file id\n"
     "names no media file. --missing prints only the missing files and exits 1 when\n"
     "there are any.\n",
     Media},
    {"relink", "FILE --search DIR [--search DIR ...] (-o OUT | --in-place)",
     "find missing media files by name under DIR and save the session with their new paths",
     "Looks each missing media file up by its file name under the search folders and\n"
     "their subfolders. One match relinks it; several are reported as ambiguous and left\n"
     "alone (the session records no file size to choose by). The session is written to\n"
     "OUT (\"-\": standard output, with the report on standard error) or, with\n"
     "--in-place, saved over FILE by the plug-in's atomic save; FILE is left unchanged\n"
     "when nothing was relinked. Exits 1 when media files are still missing or ambiguous.\n",
     Relink},
    {"diff", "A B", "compare the sessions of two documents",
     "Imports both and prints each difference between the values the host holds, one a\n"
     "line, as a path of objects (track 3 \"Drums\" / clip 7 / fadeIn startPoint: 480 -> 960);\n"
     "objects only in A are removed, only in B added. Exits 0 when the sessions are equal,\n"
     "1 when they differ.\n",
     Diff},
    {"check", "FILE [--json] [--schema PATH]", "validate FILE against the schema and check the imported session",
     "Prints each finding as FILE:LINE:COLUMN: error|warning: message: first what the\n"
     "schema finds, then ids that name nothing or are given twice and values that cannot\n"
     "be meant in the imported session. --json prints them as a JSON array; --schema\n"
     "names another schema (default: vmtx.xsd beside vmtx). Exits 1 when there are errors.\n",
     Check},
    {"dump", "FILE", "print everything the imported session holds as JSON",
     "Every object and value the in-memory host holds after importing FILE, in a stable\n"
     "order: ids as numbers, texts as strings, byte payloads as hex, unset values null.\n",
     Dump},
    {"trace", "FILE", "print every call an import of FILE makes on the host",
     "One call a line, also when the import fails.\n", Trace},
    {"roundtrip", "IN OUT", "import IN and export the same session to OUT",
     "OUT \"-\" writes the document to standard output, with relative media paths taken\n"
     "from IN's folder.\n",
     Roundtrip},
    {"generate", "OUT MEGABYTES [SEED]", "export a synthetic session of about MEGABYTES to OUT",
     "A session with the proportions of a long project (tracks with racks, sends and\n"
     "automation, many clips with fades, envelopes and takes, media files), the same for\n"
     "the same SEED (default 1), written through the plug-in; for measuring imports and\n"
     "exports.\n",
     Generate},
    {"sample", "OUT", "export the sample session to OUT",
     "The sample session uses every element of the format. OUT \"-\" writes it to\n"
     "standard output.\n",
     Sample},
};

constexpr std::string_view kUsageLine = "usage: vmtx [--plugin PATH] COMMAND ARGS\n";

std::string Usage() {
    std::string usage(kUsageLine);
    usage += "commands:\n";
    for (const Command& command : kCommands) {
        usage += "  " + std::string(command.name) + " " + std::string(command.operands) + "\n      " +
                 std::string(command.summary) + "\n";
    }
    usage +=
        "options:\n"
        "  --plugin PATH       the plug-in to load (default: VmtxNative.vspl beside vmtx)\n"
        "  vmtx COMMAND --help describes a command\n"
        "exit status: 0 done, 1 failed (or different, or missing media), 2 wrong usage\n";
    return usage;
}

const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

int Main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && IsHelp(arguments[0])) {
        std::cout << Usage();
        return kExitOk;
    }
    std::string pluginPath;
    size_t next = 0;
    if (next < arguments.size() && arguments[next] == "--plugin") {
        if (next + 1 >= arguments.size()) {
            std::cerr << Usage();
            return kExitUsage;
        }
        pluginPath = arguments[next + 1];
        next += 2;
    }
    const Command* command = next < arguments.size() ? FindCommand(arguments[next]) : nullptr;
    if (!command) {
        std::cerr << Usage();
        if (next < arguments.size()) Fail("no command " + arguments[next]);
        return kExitUsage;
    }
    const Operands operands(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end());
    if (operands.size() == 1 && IsHelp(operands[0])) {
        std::cout << "usage: vmtx [--plugin PATH] " << command->name << " " << command->operands << "\n"
                  << command->summary << ".\n"
                  << command->help;
        return kExitOk;
    }
    Tool tool(pluginPath.empty() ? DefaultPluginPath() : pluginPath);
    const int status = command->run(tool, operands);
    if (status == kExitUsage) {
        std::cerr << Usage();
        if (!tool.problem().empty()) Fail(tool.problem());
    }
    return status;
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

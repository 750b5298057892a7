// vmtx: drives the session plug-in the way the host does, against the
// in-memory host, to inspect, compare, repair, trace, round-trip and produce
// session files.
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/journal.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tools/check.h"
#include "tools/command.h"
#include "tools/commands.h"
#include "tools/convert.h"
#include "tools/generate.h"
#include "tools/plugin_library.h"
#include "tools/session_summary.h"
#include "tools/utf8_path.h"
#include "tools/view.h"

namespace vspl::tool {
namespace {

// Operands are parsed first, and a parse problem goes to Tool::Misuse, whose result is returned so
// that Main can print the usage when it equals kExitUsage. Parse takes the accepted options, then
// the names of the positional operands, so positional()[0] is FILE and may be read only after
// Parse has succeeded.
int Info(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--json"}, {"--clips"}}, {"FILE"})) return tool.Misuse(arguments.problem());
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session)) return kExitFailed;
    const bool clips = arguments.Has("--clips");
    if (arguments.Has("--json")) {
        std::cout << JsonDocument(SummaryJson(session, clips));
    } else {
        PrintSummary(session, std::cout, clips);
    }
    return kExitOk;
}

// With --export the session imported from FILE is exported again, to a
// private temporary file that is removed afterwards,
// and only the export's calls are printed: what each writer asks the host,
// in its order.
int Trace(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--export"}}, {"FILE"})) return tool.Misuse(arguments.problem());
    const std::string& file = arguments.positional()[0];
    // The input is looked at before the plug-in is asked for, so a missing FILE ends the command
    // without tool.Plugin() being called.
    if (!InputExists(file)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    Run run(*plugin);
    if (!run.Register()) return kExitFailed;
    // The result is kept instead of returned at once: without --export the journal is printed even
    // after a failed import, so the calls up to the failure can be seen, and the last line turns
    // the result into the exit status.
    bool done = run.Import(session, file, MediaPaths::Resolved, true);
    if (arguments.Has("--export")) {
        if (!done) return kExitFailed;
        // A file of its own in a private folder: no one else can choose
        // where the export writes.
        const PrivateFile target(nullptr);
        if (target.path().empty()) {
            Fail("no temporary file for the export");
            return kExitFailed;
        }
        // The import has already left its calls in the session's journal; without this line they
        // would stand before the export's in the output.
        session.journal.clear();
        // The document goes to the temporary path, but FILE is passed as the place it counts as
        // lying in, as Roundtrip passes IN. The calls are thus those of an export beside FILE.
        // This result replaces the import's, and the journal is printed either way.
        done = run.Export(session, Utf8Name(target.path()), file);
    }
    for (const std::string& line : session.journal) std::cout << line << "\n";
    return done ? kExitOk : kExitFailed;
}

int Roundtrip(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {}, {"IN", "OUT"})) return tool.Misuse(arguments.problem());
    const std::string& in = arguments.positional()[0];
    if (!InputExists(in)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    Run run(*plugin);
    // The chain stops at the first step that fails: no import without a registration, and no
    // export after a failed import, so OUT is not touched before IN has been imported. IN is also
    // the export's last argument, from whose folder relative media paths are taken.
    if (!run.Register() || !run.Import(session, in) || !run.Export(session, arguments.positional()[1], in))
        return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

int Sample(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {}, {"OUT"})) return tool.Misuse(arguments.problem());
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session session;
    sim::BuildSampleSession(session);
    Run run(*plugin);
    // On standard output the document is written as if it lay in the current folder.
    if (!run.Register() || !run.Export(session, arguments.positional()[0], "vmtx.vmtx")) return kExitFailed;
    PrintMessages(session);
    return kExitOk;
}

// One row a command: its name, operands, one line for the usage, the text of
// `vmtx COMMAND --help`, and what runs it.
struct Command {
    // Compared whole and by case in FindCommand, where the first match wins, so it must differ
    // from row to row. Main handles "help" and "--version" before it searches the table, so a row
    // with either name would never run.
    std::string_view name;
    // Only shown in the usage texts; nothing parses it. What a command accepts is decided where
    // its function calls Arguments::Parse, so a new option has to be added in both places, as
    // --json and --clips stand both in the info row and in Info.
    std::string_view operands;
    // Has no full stop or line break at its end: PrintHelp adds both, Usage only the line break.
    std::string_view summary;
    std::string_view help;
    // Gets the operands after the command's name, with --plugin and its path taken out, and
    // returns the exit status. On kExitUsage Main prints the usage, so the function need not.
    int (*run)(Tool& tool, const Operands& operands);
};

// Usage lists the rows in this order. The table lasts as long as the program, so the pointers
// FindCommand returns stay valid. The convert row exists only when VMTX_CONVERT is defined;
// without it "vmtx convert" is answered as an unknown command.
constexpr Command kCommands[] = {
    {"info", "FILE [--json] [--clips]", "import FILE and print a summary of the session",
     "Prints the header, tracks, media files (marking missing ones; a long list folded),\n"
     "racks, sends, device, clip groups, metronome, session state, properties and the\n"
     "plug-in's messages. --clips lists the clips of each track; --json prints the same\n"
     "summary as JSON.\n",
     Info},
    {"media", "FILE [--missing] [--json]", "list the media files, their clips, and which are missing",
     "One line a media file: id, resolved path, whether it exists and its size, and the\n"
     "clips (track and clip id) that use it, or \"unused\"; then the clips whose file id\n"
     "names no media file. --missing prints only the missing files and exits 1 when\n"
     "there are any; --json prints the same as JSON.\n",
     Media},
    {"relink", "FILE --search DIR [--search DIR ...] (-o OUT | --in-place) [--loose]",
     "find missing media files by name under DIR and save the session with their new paths",
     "Looks each missing media file up by its file name under the search folders and\n"
     "their subfolders. One match relinks it, and so do several with the same bytes;\n"
     "other matches are reported as ambiguous and left alone (the session records no file\n"
     "size to choose by). --loose also matches names without their extension and case.\n"
     "A stale absolute path beside a relative one that finds the file is refreshed. The\n"
     "session is written to OUT (\"-\": standard output, with the report on standard\n"
     "error) or, with --in-place, saved over FILE by the plug-in's atomic save; FILE is\n"
     "left unchanged when nothing was relinked or refreshed. Exits 1 when media files are\n"
     "still missing or ambiguous.\n",
     Relink},
    {"diff", "A B [--resolve] [--json]", "compare the sessions of two documents",
     "Imports both and prints each difference between the values the host holds, one a\n"
     "line, as a path of objects (track 3 \"Drums\" / clip 7 / fadeIn startPoint: 480 -> 960);\n"
     "objects only in A are removed, only in B added; long names are cut. Media paths are\n"
     "those the documents store; --resolve compares where the plug-in finds each file\n"
     "instead. --json prints the differences as JSON. Exits 0 when the sessions are equal,\n"
     "1 when they differ.\n",
     Diff},
    {"git-diff", "PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE",
     "compare two versions of a session for git (diff.vmtx.command)",
     "Takes the arguments git gives an external diff and prints a header line and the\n"
     "differences vmtx diff prints (or \"session added\" / \"session removed\"). Exits 0\n"
     "whether or not the sessions differ, as git expects; 1 when one cannot be imported.\n",
     GitDiff},
    {"check", "FILE [--json] [--strict] [--schema PATH]",
     "validate FILE against the schema and check the imported session",
     "Prints each finding as FILE:LINE:COLUMN: error|warning: message: first what the\n"
     "schema finds (values the reader cannot read, with what they take; elements and\n"
     "attributes the reader does not know, with the nearest known name, and attributes it\n"
     "reads but does not use, as warnings), then ids that name nothing or are given twice\n"
     "and values that cannot be meant in the imported session. A document that is not\n"
     "well-formed is reported once, on standard error. --strict makes the warnings about\n"
     "names errors; --json prints the findings as a JSON array with a code for each kind;\n"
     "--schema names another schema (default: vmtx.xsd beside vmtx). Exits 1 when there\n"
     "are errors.\n",
     Check},
    {"view", "FILE [-o OUT.html]", "draw the session as one self-contained HTML page",
     "Writes the header, media files (marking missing ones), the arrangement (a ruler in the\n"
     "session's time format, one lane per track with its clips, fades, cross-fades, play-head\n"
     "and selection, a lane for each automated parameter) and the mixer, to zoom, scroll and\n"
     "hover in a browser. OUT defaults to FILE with .html; \"-\" writes to standard output.\n",
     View},
    {"dump", "FILE [--resolve]", "print everything the imported session holds as JSON",
     "Every object and value the in-memory host holds after importing FILE, in a stable\n"
     "order: ids as numbers, texts as strings, byte payloads as hex, unset values null,\n"
     "and the document's words for track kinds, channel layouts, fades, stretch settings,\n"
     "the time format and the metronome; the metronome's track is listed with the\n"
     "others, marked \"metronome\": true. Media paths are those the document stores;\n"
     "--resolve shows where the plug-in finds each file from the document's folder.\n",
     Dump},
    {"trace", "FILE [--export]", "print every call an import of FILE makes on the host",
     "One call a line, also when the import fails. --export prints instead the calls an\n"
     "export of the imported session makes (the getters of the session's sources), also\n"
     "when the export fails; the document goes to a temporary file that is removed.\n",
     Trace},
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
#ifdef VMTX_CONVERT
    {"convert", "IN OUT [--to dawproject|vmtx] [--report FILE] [--strict] [--schemas DIR]",
     "convert a session to a DAWproject archive, or a DAWproject archive to a session",
     "The direction follows OUT's extension (.dawproject or .vmtx), or --to; OUT \"-\" writes to\n"
     "standard output. What the other format cannot hold, and what had to be guessed, is\n"
     "reported on standard error, one kind a line with counts and ids; --report FILE writes\n"
     "it as JSON. --strict fails, writing nothing, when anything would be lost. An archive\n"
     "is refused when it is no ZIP, lacks project.xml, fails its schema (Project.xsd and\n"
     "MetaData.xsd in --schemas DIR) or names places outside itself; media held in it land\n"
     "in OUT.media, which must not exist yet. A failed conversion leaves no output file.\n",
     Convert},
#endif
    {"sample", "OUT", "export the sample session to OUT",
     "The sample session uses every element of the format. OUT \"-\" writes it to\n"
     "standard output.\n",
     Sample},
};

constexpr std::string_view kUsageLine = "usage: vmtx [--plugin PATH] COMMAND ARGS\n";

// Built from the table, so a new row shows up here by itself. The sample row, for instance, gives
// "sample OUT" and on the next line, indented by six spaces, its summary.
std::string Usage() {
    std::string usage(kUsageLine);
    usage += "commands:\n";
    for (const Command& command : kCommands) {
        usage += "  " + std::string(command.name) + " " + std::string(command.operands) + "\n      " +
                 std::string(command.summary) + "\n";
    }
    usage +=
        "options:\n"
        "  --plugin PATH       the plug-in to load (default: VmtxNative.vspl beside vmtx), anywhere on the line\n"
        "  --version           the versions of vmtx, the plug-in and the client it is built for\n"
        "  vmtx help COMMAND   describes a command (so does vmtx COMMAND --help)\n"
        "  FILE \"-\"            reads the document from standard input where a command reads one\n"
        "exit status: 0 done, 1 failed (or different, or missing media), 2 wrong usage\n";
    return usage;
}

std::string CommandUsage(const Command& command) {
    return "usage: vmtx [--plugin PATH] " + std::string(command.name) + " " + std::string(command.operands) + "\n";
}

// Null when no row has exactly this name, which callers have to check. Case counts: "Info" finds
// nothing.
const Command* FindCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

bool IsHelp(std::string_view argument) { return argument == "--help" || argument == "-h"; }

int PrintHelp(const Command& command) {
    std::cout << CommandUsage(command) << command.summary << ".\n" << command.help;
    return kExitOk;
}

// Wrong usage: what is wrong in one line, then the usage it breaks.
int Misused(const std::string& problem, const Command* command) {
    // With a command the line starts like "vmtx info: ", without one it starts "vmtx: ", and the
    // usage below it is that command's or the general line.
    std::cerr << "vmtx" << (command ? " " + std::string(command->name) : std::string()) << ": " << problem << "\n"
              << (command ? CommandUsage(*command) : std::string(kUsageLine));
    return kExitUsage;
}

// The versions of vmtx and of the plug-in as it registers, and the client
// version the foundation library answers it.
int PrintVersion(Tool& tool) {
    // Flushed at once, so the tool's own version is out before the plug-in is asked for and is
    // still shown when loading or registration fails.
    std::cout << "vmtx " << VMTX_VERSION << "\n" << std::flush;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Registrar registrar;
    const int32_t code = plugin->Register(registrar);
    // Shut down before the code is looked at, so that a failed registration goes through it as
    // well. The plug-in's details printed below come from the registrar, which lives in this
    // function.
    plugin->Shutdown();
    if (code != kOk) {
        Fail("registration of the plug-in failed (code " + std::to_string(code) + ")");
        return kExitFailed;
    }
    std::cout << "plug-in " << sim::journal::Quote(registrar.displayName) << " (" << registrar.classId << ")";
    // back() needs a list that is not empty. With the pairs (1, 0) and (2, 1) the last one is
    // shown, as "interface 2.1".
    if (!registrar.interfaceVersions.empty())
        std::cout << ", interface " << registrar.interfaceVersions.back().first << "."
                  << registrar.interfaceVersions.back().second;
    // Starts with a line break because the interface part before it is optional; the plug-in's
    // line is ended here in both cases.
    std::cout << "\nbuilt for client version " << qelcore::utility::UTF16to8(qelcore::config::GetClientVersion())
              << " (build " << qelcore::utility::UTF16to8(qelcore::config::GetClientBuildNumber()) << ")\n";
    return kExitOk;
}

int Main(int argc, char** argv) {
    // --plugin PATH may come anywhere before "--".
    std::string pluginPath;
    // What is left once --plugin and its value are taken out: the command first, then its
    // operands. "vmtx --plugin P info a.vmtx" and "vmtx info a.vmtx --plugin P" both leave info
    // and a.vmtx.
    std::vector<std::string> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Set before the test below, so "--" itself is kept and handed on to the command. After it
        // "--plugin" is an ordinary operand, such as a file of that name.
        optionsEnded = optionsEnded || argument == "--";
        if (optionsEnded || argument != "--plugin") {
            arguments.push_back(argument);
        } else if (i + 1 < argc) {
            // The increment skips the value, so it is taken whatever it looks like, even "--".
            // Given twice, the last path wins, and an empty one means the default.
            pluginPath = argv[++i];
        } else {
            return Misused("--plugin needs a value", nullptr);
        }
    }
    Tool tool(pluginPath.empty() ? DefaultPluginPath() : pluginPath);
    if (arguments.empty()) return Misused("missing COMMAND", nullptr);
    const std::string& first = arguments[0];
    // "help" alone prints the whole usage; with a second word it goes on to the lookup below. The
    // size test is also what guarantees that arguments[1] exists there.
    if (IsHelp(first) || (first == "help" && arguments.size() == 1)) {
        std::cout << Usage();
        return kExitOk;
    }
    if (first == "--version") return PrintVersion(tool);
    if (first == "help") {
        const Command* command = FindCommand(arguments[1]);
        return command ? PrintHelp(*command) : Misused("no command " + arguments[1], nullptr);
    }
    const Command* command = FindCommand(first);
    if (!command) return Misused("no command " + first, nullptr);
    const Operands operands(arguments.begin() + 1, arguments.end());
    // Only the operands before "--" are searched for a help option, so a file named --help can be
    // given after it. Without "--" the whole list is searched. This comes before the command runs,
    // so "vmtx diff --help" prints the text although A and B are missing.
    const auto ended = std::find(operands.begin(), operands.end(), "--");
    if (std::any_of(operands.begin(), ended, IsHelp)) return PrintHelp(*command);
    const int status = command->run(tool, operands);
    // The command reports wrong usage by its status, and the message is printed here, with the
    // tool's problem as its text when there is one. What Misused returns is dropped, as status
    // already is kExitUsage.
    if (status == kExitUsage) Misused(tool.problem().empty() ? "wrong operands" : tool.problem(), command);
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
    // The pointers are taken only once all strings are in place: while the vector grows, push_back
    // may move the strings, and a pointer taken earlier would dangle. From here until Main
    // returns, the vector must stay alive and unchanged.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    SetConsoleOutputCP(CP_UTF8);
    // The progress line clears itself with an escape sequence.
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when standard error is redirected to a file or a pipe, and then there
    // is no mode to set. The flag is added to the present mode so that the other console settings
    // stay as they are.
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    return vspl::tool::Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return vspl::tool::Main(argc, argv); }
#endif

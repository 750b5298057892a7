// The vmtx command, run as a user runs it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/vmtx_command.h"

namespace vspl {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::Outcome;
using test::ReadFile;
using test::RunVmtx;
using test::ScratchFolder;
using test::ShellQuoted;

// Wrong usage: what is wrong in one line, then the usage of that command
// only, on standard error, and status 2.
TEST(VmtxTool, WrongUsageSaysWhatIsWrongBeforeTheCommandsUsage) {
    ScratchFolder folder;
    // Shown when no known command was given; once a command is recognized, its own usage line
    // takes the place of this one.
    const std::string general = "usage: vmtx [--plugin PATH] COMMAND ARGS\n";
    const std::string info = "usage: vmtx [--plugin PATH] info FILE [--json] [--clips]\n";
    // The named files are not created here, so status 2 instead of 1 shows that the arguments are
    // judged before a document or plug-in is opened. In the row with "info --plugin x.vspl" the
    // name is taken as the option's value, which leaves FILE missing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> uses = {
        {{}, "vmtx: missing COMMAND\n" + general},
        {{"info"}, "vmtx info: missing FILE\n" + info},
        {{"info", "a.vmtx", "b.vmtx"}, "vmtx info: unexpected operand b.vmtx\n" + info},
        {{"info", "--bogus", "a.vmtx"}, "vmtx info: unknown option --bogus\n" + info},
        {{"info", "--plugin", "x.vspl"}, "vmtx info: missing FILE\n" + info},
        {{"roundtrip", "a.vmtx"}, "vmtx roundtrip: missing OUT\nusage: vmtx [--plugin PATH] roundtrip IN OUT\n"},
        {{"frobnicate", "a.vmtx"}, "vmtx: no command frobnicate\n" + general},
        {{"help", "frobnicate"}, "vmtx: no command frobnicate\n" + general},
        {{"--plugin"}, "vmtx: --plugin needs a value\n" + general},
        {{"--plugin", "x.vspl"}, "vmtx: missing COMMAND\n" + general},
        {{"media"}, "vmtx media: missing FILE\nusage: vmtx [--plugin PATH] media FILE [--missing] [--json]\n"},
        {{"diff", "a.vmtx"}, "vmtx diff: missing B\nusage: vmtx [--plugin PATH] diff A B [--resolve] [--json]\n"},
        {{"dump", "a.vmtx", "b.vmtx"},
         "vmtx dump: unexpected operand b.vmtx\nusage: vmtx [--plugin PATH] dump FILE [--resolve]\n"},
    };
    for (const auto& [use, err] : uses) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        // The whole text is compared, so an extra line on standard error fails the row as well.
        EXPECT_EQ(outcome.err, err);
        EXPECT_EQ(outcome.out, "");
    }
}

// Options anywhere on the line, "--" ending them, and "-" for standard input.
TEST(VmtxTool, OptionsGoAnywhereAndDashReadsStandardInput) {
    ScratchFolder folder;
    const std::string session = folder.Path("a.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    // The option stands before the command here and after the operand below; both runs have to
    // print the same.
    const Outcome before = RunVmtx(folder, {"--plugin", std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl", "info", session});
    ASSERT_EQ(before.status, 0) << before.err;
    const Outcome after = RunVmtx(folder, {"info", session, "--plugin", std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl"});
    // No separate status check is needed for the second run: its output has to equal that of a run
    // that succeeded.
    EXPECT_EQ(after.out, before.out);
    // The last argument is the file fed to standard input. Since the output must match the run by
    // name, info may not mention where the document came from.
    const Outcome piped = RunVmtx(folder, {"info", "-"}, session);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, before.out);
    // After "--" the word --json is an operand, so the run fails with status 1 for a file that is
    // not there. As an option it would have given status 2 for a missing FILE.
    const Outcome dashed = RunVmtx(folder, {"info", "--", "--json"});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err, "vmtx: cannot read --json: no such file\n");
    // Findings name the input as it was given, here "-". The x:y tag fills columns 7 to 12, so the
    // place reported is column 13.
    const Outcome checked = RunVmtx(folder, {"check", "-"}, folder.Write("bad.vmtx", "<vmtx><x:y/></vmtx>"));
    EXPECT_EQ(checked.status, 1);
    EXPECT_THAT(checked.err, StartsWith("-:1:13: error: prefix 'x' can not be resolved"));
}

TEST(VmtxTool, VersionNamesThePlugInAndTheClientVersion) {
    ScratchFolder folder;
    const Outcome outcome = RunVmtx(folder, {"--version"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // MatchesRegex has to match the whole output, so these three lines must be all there is.
    EXPECT_THAT(outcome.out, ::testing::MatchesRegex("vmtx [0-9.]+\nplug-in \"[^\"]+\" \\([-0-9A-F]+\\), interface "
                                                     "1\\.3\nbuilt for client version 8\\.1\\.0 \\(build 1\\)\n"));
    // The tool's own version does not depend on the plug-in: it is still printed when the plug-in
    // cannot be loaded, and the reason goes to standard error.
    const Outcome missing = RunVmtx(folder, {"--version", "--plugin", folder.Path("none.vspl")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.out, ::testing::MatchesRegex("vmtx [0-9.]+\n"));
    EXPECT_THAT(missing.err, HasSubstr(folder.Path("none.vspl")));
}

TEST(VmtxTool, MissingPlugInOrInputFailsWithOneClearLine) {
    ScratchFolder folder;
    const std::string session = folder.Path("a.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        // Only the start of the line. For a plug-in that cannot be loaded the text after the last
        // colon comes from the system and varies, so those rows stop there.
        std::string error;
    };
    // The second row names a file that exists but is no library, so it gets past a mere test for
    // existence and must fail in loading.
    const std::vector<Case> cases = {
        {{"--plugin", folder.Path("none.vspl"), "info", session},
         "vmtx: cannot load the plug-in " + folder.Path("none.vspl") + ": "},
        {{"--plugin", session, "info", session}, "vmtx: cannot load the plug-in " + session + ": "},
        {{"info", folder.Path("none.vmtx")}, "vmtx: cannot read " + folder.Path("none.vmtx") + ": no such file\n"},
        {{"trace", folder.Folder()}, "vmtx: cannot read " + folder.Folder() + ": is a directory\n"},
        {{"roundtrip", folder.Path("none.vmtx"), folder.Path("b.vmtx")},
         "vmtx: cannot read " + folder.Path("none.vmtx") + ": no such file\n"},
    };
    for (const Case& test : cases) {
        const Outcome outcome = RunVmtx(folder, test.arguments);
        EXPECT_EQ(outcome.status, 1) << test.error;
        EXPECT_THAT(outcome.err, StartsWith(test.error));
        // The first line break has to be the last character, which means exactly one line. For an
        // empty text both sides would be npos and agree; the StartsWith above rules that case out.
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
}

TEST(VmtxTool, FailedImportGivesTheMessagesThenTheError) {
    ScratchFolder folder;
    // The text is 15 characters long and ends with both elements open, so the error is reported at
    // column 16, just past the end.
    const std::string broken = folder.Write("broken.vmtx", "<vmtx><session>");

    const Outcome info = RunVmtx(folder, {"info", broken});
    EXPECT_EQ(info.status, 1);
    // Nothing may reach standard output, so a script reading it cannot take part of a summary for
    // a result.
    EXPECT_EQ(info.out, "");
    // The message the import handed to the host comes first, and the tool's own line with the path
    // and code comes last.
    EXPECT_THAT(info.err, StartsWith("XML FATAL ERROR: (line: "));
    EXPECT_THAT(info.err, HasSubstr("\nvmtx: import of " + broken + " failed: the document is not well-formed XML at "
                                    "line 1, column 16: "));
    EXPECT_THAT(info.err, EndsWith(" (code -4, import failed)\n"));

    // A failed trace still shows every call the import made.
    const Outcome trace = RunVmtx(folder, {"trace", broken});
    EXPECT_EQ(trace.status, 1);
    EXPECT_THAT(trace.out, StartsWith("HostSession.ReportProgress(0, 7, 0, 0)\n"));
    // The plug-in asks the session for its message sink and only then adds to it, so the two calls
    // must follow each other directly in the trace.
    EXPECT_THAT(trace.out, HasSubstr("\nHostSession.GetMessageSink()\nHostMessageSink.AddMessage(\"XML FATAL ERROR"));
    EXPECT_THAT(trace.err, HasSubstr("vmtx: import of " + broken + " failed: the document is not well-formed"));
}

// With --export the calls of the export alone are printed, from the entry's
// first question to the last progress step, and its document is removed.
TEST(VmtxTool, TraceExportPrintsTheExportsCallsAndLeavesNoDocument) {
    ScratchFolder folder;
    const std::string session = folder.Path("a.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    // A folder of its own, empty at the start, so that anything found in it at the end was left by
    // the trace.
    const std::string temporary = folder.Path("temporary");
    std::filesystem::create_directory(temporary);
    ::setenv("TMPDIR", temporary.c_str(), 1);
    // The child process inherits TMPDIR from this one. The variable is taken back right after the
    // run and before the first assertion, so a failure here does not carry it into later tests.
    const Outcome trace = RunVmtx(folder, {"trace", "--export", session});
    ::unsetenv("TMPDIR");
    ASSERT_EQ(trace.status, 0) << trace.err;
    // The sample has to be imported before it can be exported, yet the trace must open with the
    // export's first question and show nothing of that import.
    EXPECT_THAT(trace.out, StartsWith("HostSessionSource.GetHeldObject()\nHostSessionSource.ReportProgress(1, 7, 0, 0)\n"
                                      "HostSessionSource.GetFormatVersion()\nHostSessionSource.GetSampleRate()\n"));
    EXPECT_THAT(trace.out, EndsWith("\nHostSessionSource.ReportProgress(4, 7, 0, 0)\n"));
    EXPECT_THAT(trace.out, HasSubstr("\nHostTrackSource.GetHue()\n"));
    for (size_t start = 0; start < trace.out.size();) {
        const size_t end = trace.out.find('\n', start);
        const std::string line = trace.out.substr(start, end - start);
        // The part before the first dot: "HostTrackSource.GetHue()" gives "HostTrackSource".
        const std::string interface = line.substr(0, line.find('.'));
        // The export asks only interfaces whose names end in "Source", and strings. A line from
        // HostSession or HostMessageSink would belong to the import.
        EXPECT_TRUE(interface.ends_with("Source") || interface == "HostString") << line;
        start = end + 1;
    }
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

TEST(VmtxTool, FailedExportNamesItsTarget) {
    ScratchFolder folder;
    // Two levels are missing, and the message names the direct parent of the target,
    // "missing/folder".
    const std::string target = folder.Path("missing/folder/out.vmtx");
    const Outcome outcome = RunVmtx(folder, {"sample", target});
    EXPECT_EQ(outcome.status, 1);
    // The plug-in's trace line says why, just before the failure's own line.
    EXPECT_THAT(outcome.err, StartsWith("<"));
    // The plug-in's trace line ends with a carriage return and a line feed, the tool's own line
    // with a line feed alone. Matching them as one text also fixes their order, with nothing in
    // between.
    EXPECT_THAT(outcome.err, EndsWith("> <app::SessionSave> <1> cannot save " + target +
                                      ": the folder does not exist\r\nvmtx: export to " + target +
                                      " failed: the folder " + folder.Path("missing/folder") +
                                      " does not exist (code -10, export failed)\n"));
}

TEST(VmtxTool, SampleRoundTripsToTheSameBytesAndSummarizes) {
    ScratchFolder folder;
    const std::string first = folder.Path("first.vmtx");
    const std::string second = folder.Path("second.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", first}).status, 0);
    const Outcome roundtrip = RunVmtx(folder, {"roundtrip", first, second});
    ASSERT_EQ(roundtrip.status, 0) << roundtrip.err;
    EXPECT_EQ(roundtrip.err, "");  // not a terminal: no progress line
    // Equal bytes are a stricter demand than equal host values: order, spelling of numbers and
    // white space must come out the same as well.
    EXPECT_EQ(ReadFile(second), ReadFile(first));

    const Outcome info = RunVmtx(folder, {"--plugin", std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl", "info", first});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, StartsWith("Session \"Bläser & <Streicher> \\\"Live\\\" 's 🎺\"\n  sample rate: 96000 Hz\n"));
    EXPECT_THAT(info.out, HasSubstr("\nTracks: 2 audio, 1 bus, 1 master, 1 metronome, 2 video; clips: 3 audio, 2 video\n"));
    // The tab and line break inside the path are printed as backslash escapes, so a file always
    // takes exactly one line of the list.
    EXPECT_THAT(info.out, HasSubstr("\n  7 \"/media/unused\\t'spare'\\n.aiff\" [VEL.AIFF] (missing)\n"));
    // File 7, the one shown as missing above, is the only file that no clip names.
    EXPECT_THAT(info.out, HasSubstr("\nUnused media files: 7\nClips naming no media file: none\nMessages (0):\n"));
}

TEST(VmtxTool, HelpForTheToolAndForEachCommand) {
    ScratchFolder folder;
    const Outcome help = RunVmtx(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, StartsWith("usage: vmtx [--plugin PATH] COMMAND ARGS\ncommands:\n  info FILE [--json] [--clips]\n"));
    // The loop variable is a std::string and not a plain pointer, because the lines below join it
    // to literals with "+".
    for (const std::string command : {"info", "media", "relink", "diff", "check", "dump", "trace", "roundtrip", "generate", "sample"}) {
        // The line break and two spaces in front match the command as an entry of the list; a
        // mention inside another command's text would not count.
        EXPECT_THAT(help.out, HasSubstr("\n  " + command + " ")) << command;
        const Outcome outcome = RunVmtx(folder, {command, "--help"});
        EXPECT_EQ(outcome.status, 0) << command;
        EXPECT_EQ(outcome.err, "") << command;
        EXPECT_THAT(outcome.out, StartsWith("usage: vmtx [--plugin PATH] " + command + " ")) << command;
        // The two ways to ask for help must print the same text.
        EXPECT_EQ(RunVmtx(folder, {"help", command}).out, outcome.out) << command;
    }
}

// "-" writes the document to standard output, just as to a file in the
// input's folder (or, for the sample, the current folder).
TEST(VmtxTool, DashWritesTheDocumentToStandardOutput) {
    ScratchFolder folder;
    const std::string vmtx = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx");
    // The shell is used directly because the redirections are what is under test. The cd makes the
    // scratch folder the current one, where the sample and relative names go, and "&&" turns a
    // failure of any step into a status other than 0.
    const std::string command = "cd " + ShellQuoted(folder.Folder()) + " && " + vmtx + " sample - >piped.vmtx && " +
                                vmtx + " sample written.vmtx && " + vmtx + " roundtrip written.vmtx - >round.vmtx";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string written = ReadFile(folder.Path("written.vmtx"));
    // The document starts with the three bytes of the UTF-8 byte order mark, and these must
    // survive the way through standard output too.
    EXPECT_THAT(written, StartsWith("\xEF\xBB\xBF<?xml version=\"1.1\""));
    EXPECT_EQ(ReadFile(folder.Path("piped.vmtx")), written);
    EXPECT_EQ(ReadFile(folder.Path("round.vmtx")), written);
}

// A reader that stops early (a pipe into head) must not leave the temporary
// document behind in the input's folder; the example outgrows a pipe's buffer.
TEST(VmtxTool, DashLeavesNothingBehindWhenTheReaderStopsEarly) {
    ScratchFolder folder;
    const std::string input = folder.Write("in.vmtx", ReadFile(std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"));
    // Guards the example's size: a document that fits into the pipe's buffer could be written in
    // full before the reader is gone, and the early stop would never be met.
    ASSERT_GT(ReadFile(input).size(), 65536u);
    const std::string command = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx") + " roundtrip " + ShellQuoted(input) +
                                " - 2>/dev/null | head -c 10 >/dev/null";
    // The status is left unchecked: the shell returns that of head, the last command of the pipe,
    // and not that of vmtx.
    std::system(command.c_str());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
        names.push_back(entry.path().filename().string());
    }
    // Hidden names are listed by the iterator as well, so a temporary file with a leading dot
    // would be found here.
    EXPECT_THAT(names, ::testing::ElementsAre("in.vmtx"));
}

// The document on its way to standard output lies in a private file: beside
// the input when its folder takes one, else in a folder of its own in the
// temporary folder (here the input lies in /proc/self/fd, which takes no
// file even for root); nothing is left behind.
TEST(VmtxTool, DashExportsThroughAPrivateTemporaryFile) {
    ScratchFolder folder;
    const std::string inputs = folder.Path("in");
    std::filesystem::create_directory(inputs);
    const std::string input = inputs + "/in.vmtx";
    ASSERT_EQ(RunVmtx(folder, {"sample", input}).status, 0);
    const std::string temporary = folder.Path("tmp");
    std::filesystem::create_directory(temporary);
    const Outcome outcome =
        RunVmtx(folder, {"roundtrip", "/proc/self/fd/0", "-"}, input, "TMPDIR=" + ShellQuoted(temporary));
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out, StartsWith("\xEF\xBB\xBF<?xml version=\"1.1\""));
    EXPECT_THAT(outcome.out, HasSubstr("<name>Bläser &amp; &lt;Streicher&gt;"));
    // Checked before the second run, so a leftover can be told apart from one of the read-only
    // case.
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    // Nor does a read-only input folder stop it (root writes there anyway).
    const auto write = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                       std::filesystem::perms::others_write;
    // Only the write bits are removed; the document can still be read and its folder entered.
    std::filesystem::permissions(inputs, write, std::filesystem::perm_options::remove);
    const Outcome readOnly = RunVmtx(folder, {"roundtrip", input, "-"}, "/dev/null", "TMPDIR=" + ShellQuoted(temporary));
    // Given back before the expectations, so whatever they find, the folder is writable again when
    // the scratch folder goes away.
    std::filesystem::permissions(inputs, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(readOnly.status, 0) << readOnly.err;
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    // Counts the entries of the input folder. The one that may be there is in.vmtx, so a temporary
    // document beside it would make two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inputs), {}), 1);
}

// A synthetic session is the same for the same seed, near the size asked
// for, and reads back to the same bytes.
TEST(VmtxTool, GeneratedSessionsAreDeterministicSizedAndRoundTrip) {
    ScratchFolder folder;
    const std::string first = folder.Path("first.vmtx");
    const std::string again = folder.Path("again.vmtx");
    const std::string other = folder.Path("other.vmtx");
    const std::string copy = folder.Path("copy.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"generate", first, "0.4", "7"}).status, 0);
    ASSERT_EQ(RunVmtx(folder, {"generate", again, "0.4", "7"}).status, 0);
    // Only the seed differs, so different bytes show that the seed has an effect and the equality
    // above is not a constant output.
    ASSERT_EQ(RunVmtx(folder, {"generate", other, "0.4", "8"}).status, 0);
    const std::string bytes = ReadFile(first);
    EXPECT_EQ(ReadFile(again), bytes);
    EXPECT_NE(ReadFile(other), bytes);
    // The request for 0.4 megabytes means about 400000 bytes, and the bounds allow 140000 either
    // way, since the size is met only roughly.
    EXPECT_GT(bytes.size(), 260000u);  // within about a track of the size asked for
    EXPECT_LT(bytes.size(), 540000u);

    const Outcome roundtrip = RunVmtx(folder, {"roundtrip", first, copy});
    ASSERT_EQ(roundtrip.status, 0) << roundtrip.err;
    EXPECT_EQ(ReadFile(copy), bytes);

    // Zero and a word that is no number get the same message. SEED may be left out, and the first
    // operand too many is the one after it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> misuses = {
        {{"generate", first}, "missing MEGABYTES"},
        {{"generate", first, "0"}, "MEGABYTES must be a number above 0"},
        {{"generate", first, "many"}, "MEGABYTES must be a number above 0"},
        {{"generate", first, "1", "2", "3"}, "unexpected operand 3"},
    };
    for (const auto& [use, problem] : misuses) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        EXPECT_EQ(outcome.err, "vmtx generate: " + problem + "\nusage: vmtx [--plugin PATH] generate OUT MEGABYTES [SEED]\n");
    }
}

// On a terminal the progress reports drive one line that is cleared at the end.
TEST(VmtxTool, ProgressLineOnATerminal) {
    // Without script(1) there is no terminal to run in, so the test is skipped instead of failing
    // on such a system.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to provide a terminal";
    ScratchFolder folder;
    const std::string first = folder.Path("first.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", first}).status, 0);
    const std::string vmtx = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx");
    // Quoted twice: each path here for the shell that script starts, and then the whole line below
    // as the single argument of -c.
    const std::string inner = vmtx + " roundtrip " + ShellQuoted(first) + " " + ShellQuoted(folder.Path("second.vmtx"));
    // With -e script returns the status of the command it ran, so the assertion below sees a
    // failure of vmtx. Its log goes to /dev/null, and what the terminal showed is collected from
    // its standard output.
    const std::string command = "script -qec " + ShellQuoted(inner) + " /dev/null >" +
                                ShellQuoted(folder.Path("terminal")) + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string terminal = ReadFile(folder.Path("terminal"));
    EXPECT_THAT(terminal, StartsWith("\rimport 0/7\rimport 1/7"));
    // A carriage return goes back to the start of the line and the escape sequence erases it to
    // the end. The import's line is thus cleared before the export starts counting its own 4
    // steps.
    EXPECT_THAT(terminal, HasSubstr("\rimport 7/7\r\033[K\rexport 1/4"));
    EXPECT_THAT(terminal, EndsWith("\rexport 3/4\rexport 4/4\r\033[K"));
    // No escape sequence for a terminal that takes none: spaces clear the line.
    for (const char* setting : {"TERM=dumb", "NO_COLOR=1"}) {
        // The setting stands before the command as a shell assignment, so it holds for that run
        // alone. The file is emptied by ">" on each pass, so each text read is from one run.
        const std::string plain = "script -qec " + ShellQuoted(std::string(setting) + " " + inner) + " /dev/null >" +
                                  ShellQuoted(folder.Path("terminal")) + " 2>&1 </dev/null";
        ASSERT_EQ(std::system(plain.c_str()), 0);
        const std::string text = ReadFile(folder.Path("terminal"));
        EXPECT_EQ(text.find('\033'), std::string::npos) << setting;
        // "export 4/4" is ten characters long, so ten spaces overwrite it exactly, and the last
        // carriage return leaves the cursor at the start of the line.
        EXPECT_THAT(text, EndsWith("\rexport 4/4\r          \r")) << setting;
    }
}

}  // namespace
}  // namespace vspl

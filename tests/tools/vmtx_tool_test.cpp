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

TEST(VmtxTool, WrongUsageShowsTheUsageAndExitsTwo) {
    ScratchFolder folder;
    const std::vector<std::vector<std::string>> uses = {
        {},
        {"info"},
        {"info", "a.vmtx", "b.vmtx"},
        {"roundtrip", "a.vmtx"},
        {"frobnicate", "a.vmtx"},
        {"--plugin"},
        {"--plugin", "x.vspl"},
        {"info", "--plugin", "x.vspl"},
        {"info", "--bogus", "a.vmtx"},
        {"media"},
        {"diff", "a.vmtx"},
        {"dump", "a.vmtx", "b.vmtx"},
    };
    for (const std::vector<std::string>& use : uses) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        EXPECT_THAT(outcome.err, StartsWith("usage: vmtx [--plugin PATH] COMMAND ARGS\n"));
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(VmtxTool, MissingPlugInOrInputFailsWithOneClearLine) {
    ScratchFolder folder;
    const std::string session = folder.Path("a.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--plugin", folder.Path("none.vspl"), "info", session},
         "vmtx: cannot load the plug-in " + folder.Path("none.vspl") + ": "},
        {{"--plugin", session, "info", session}, "vmtx: cannot load the plug-in " + session + ": "},
        {{"info", folder.Path("none.vmtx")}, "vmtx: cannot read " + folder.Path("none.vmtx") + ": no such file\n"},
        {{"trace", folder.Folder()}, "vmtx: cannot read " + folder.Folder() + ": no such file\n"},
        {{"roundtrip", folder.Path("none.vmtx"), folder.Path("b.vmtx")},
         "vmtx: cannot read " + folder.Path("none.vmtx") + ": no such file\n"},
    };
    for (const Case& test : cases) {
        const Outcome outcome = RunVmtx(folder, test.arguments);
        EXPECT_EQ(outcome.status, 1) << test.error;
        EXPECT_THAT(outcome.err, StartsWith(test.error));
        EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
    }
}

TEST(VmtxTool, FailedImportGivesTheMessagesThenTheError) {
    ScratchFolder folder;
    const std::string broken = folder.Write("broken.vmtx", "<vmtx><session>");

    const Outcome info = RunVmtx(folder, {"info", broken});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out, "");
    EXPECT_THAT(info.err, StartsWith("XML FATAL ERROR: (line: "));
    EXPECT_THAT(info.err, HasSubstr("\nvmtx: import of " + broken + " failed (code -4, import failed)\n"));

    // A failed trace still shows every call the import made.
    const Outcome trace = RunVmtx(folder, {"trace", broken});
    EXPECT_EQ(trace.status, 1);
    EXPECT_THAT(trace.out, StartsWith("HostSession.ReportProgress(0, 7, 0, 0)\n"));
    EXPECT_THAT(trace.out, HasSubstr("\nHostSession.GetMessageSink()\nHostMessageSink.AddMessage(\"XML FATAL ERROR"));
    EXPECT_THAT(trace.err, HasSubstr("vmtx: import of " + broken + " failed (code -4"));
}

TEST(VmtxTool, FailedExportNamesItsTarget) {
    ScratchFolder folder;
    const std::string target = folder.Path("missing/folder/out.vmtx");
    const Outcome outcome = RunVmtx(folder, {"sample", target});
    EXPECT_EQ(outcome.status, 1);
    // The plug-in's trace line says why, just before the failure's.
    EXPECT_THAT(outcome.err, StartsWith("<"));
    EXPECT_THAT(outcome.err, EndsWith("> <app::SessionSave> <1> cannot save " + target +
                                      ": the folder does not exist\r\nvmtx: export to " + target +
                                      " failed (code -10, export failed)\n"));
}

TEST(VmtxTool, SampleRoundTripsToTheSameBytesAndSummarizes) {
    ScratchFolder folder;
    const std::string first = folder.Path("first.vmtx");
    const std::string second = folder.Path("second.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", first}).status, 0);
    const Outcome roundtrip = RunVmtx(folder, {"roundtrip", first, second});
    ASSERT_EQ(roundtrip.status, 0) << roundtrip.err;
    EXPECT_EQ(roundtrip.err, "");  // not a terminal: no progress line
    EXPECT_EQ(ReadFile(second), ReadFile(first));

    const Outcome info = RunVmtx(folder, {"--plugin", std::string(VMTX_BIN_DIR) + "/VmtxNative.vspl", "info", first});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_THAT(info.out, StartsWith("Session \"Bläser & <Streicher> \\\"Live\\\" 's 🎺\"\n  sample rate: 96000 Hz\n"));
    EXPECT_THAT(info.out, HasSubstr("\nTracks: 2 audio, 1 bus, 1 master, 1 metronome, 2 video; clips: 3 audio, 2 video\n"));
    EXPECT_THAT(info.out, HasSubstr("\n  7 \"/media/unused\\t'spare'\\n.aiff\" [VEL.AIFF] (missing)\n"));
    EXPECT_THAT(info.out, HasSubstr("\nUnused media files: 7\nClips naming no media file: none\nMessages (0):\n"));
}

TEST(VmtxTool, HelpForTheToolAndForEachCommand) {
    ScratchFolder folder;
    const Outcome help = RunVmtx(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_THAT(help.out, StartsWith("usage: vmtx [--plugin PATH] COMMAND ARGS\ncommands:\n  info FILE [--json]\n"));
    for (const std::string command : {"info", "media", "relink", "diff", "check", "dump", "trace", "roundtrip", "generate", "sample"}) {
        EXPECT_THAT(help.out, HasSubstr("\n  " + command + " ")) << command;
        const Outcome outcome = RunVmtx(folder, {command, "--help"});
        EXPECT_EQ(outcome.status, 0) << command;
        EXPECT_EQ(outcome.err, "") << command;
        EXPECT_THAT(outcome.out, StartsWith("usage: vmtx [--plugin PATH] " + command + " ")) << command;
    }
}

// "-" writes the document to standard output, just as to a file in the
// input's folder (or, for the sample, the current folder).
TEST(VmtxTool, DashWritesTheDocumentToStandardOutput) {
    ScratchFolder folder;
    const std::string vmtx = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx");
    const std::string command = "cd " + ShellQuoted(folder.Folder()) + " && " + vmtx + " sample - >piped.vmtx && " +
                                vmtx + " sample written.vmtx && " + vmtx + " roundtrip written.vmtx - >round.vmtx";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string written = ReadFile(folder.Path("written.vmtx"));
    EXPECT_THAT(written, StartsWith("\xEF\xBB\xBF<?xml version=\"1.1\""));
    EXPECT_EQ(ReadFile(folder.Path("piped.vmtx")), written);
    EXPECT_EQ(ReadFile(folder.Path("round.vmtx")), written);
}

// A reader that stops early (a pipe into head) must not leave the temporary
// document behind in the input's folder; the example outgrows a pipe's buffer.
TEST(VmtxTool, DashLeavesNothingBehindWhenTheReaderStopsEarly) {
    ScratchFolder folder;
    const std::string input = folder.Write("in.vmtx", ReadFile(std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"));
    ASSERT_GT(ReadFile(input).size(), 65536u);
    const std::string command = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx") + " roundtrip " + ShellQuoted(input) +
                                " - 2>/dev/null | head -c 10 >/dev/null";
    std::system(command.c_str());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_THAT(names, ::testing::ElementsAre("in.vmtx"));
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
    ASSERT_EQ(RunVmtx(folder, {"generate", other, "0.4", "8"}).status, 0);
    const std::string bytes = ReadFile(first);
    EXPECT_EQ(ReadFile(again), bytes);
    EXPECT_NE(ReadFile(other), bytes);
    EXPECT_GT(bytes.size(), 260000u);  // within about a track of the size asked for
    EXPECT_LT(bytes.size(), 540000u);

    const Outcome roundtrip = RunVmtx(folder, {"roundtrip", first, copy});
    ASSERT_EQ(roundtrip.status, 0) << roundtrip.err;
    EXPECT_EQ(ReadFile(copy), bytes);

    for (const std::vector<std::string>& use : std::vector<std::vector<std::string>>{
             {"generate", first}, {"generate", first, "0"}, {"generate", first, "many"}, {"generate", first, "1", "2", "3"}}) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        EXPECT_THAT(outcome.err, HasSubstr("\n  generate OUT MEGABYTES [SEED]\n"));
    }
}

// On a terminal the progress reports drive one line that is cleared at the end.
TEST(VmtxTool, ProgressLineOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to provide a terminal";
    ScratchFolder folder;
    const std::string first = folder.Path("first.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", first}).status, 0);
    const std::string vmtx = ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx");
    const std::string inner = vmtx + " roundtrip " + ShellQuoted(first) + " " + ShellQuoted(folder.Path("second.vmtx"));
    const std::string command = "script -qec " + ShellQuoted(inner) + " /dev/null >" +
                                ShellQuoted(folder.Path("terminal")) + " 2>&1 </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string terminal = ReadFile(folder.Path("terminal"));
    EXPECT_THAT(terminal, StartsWith("\rimport 0/7\rimport 1/7"));
    EXPECT_THAT(terminal, HasSubstr("\rimport 7/7\r\033[K\rexport 1/7"));
    EXPECT_THAT(terminal, EndsWith("\rexport 4/7\r\033[K"));
}

}  // namespace
}  // namespace vspl

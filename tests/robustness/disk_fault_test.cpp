// Saves that run out of room: an export that cannot write its whole document
// fails, and leaves the file already at its path, and nothing else, behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "host/interfaces.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "plugin/session_interface.h"
#include "tests/support/files.h"

namespace vspl {
namespace {

using ::testing::ElementsAre;

constexpr char kOldDocument[] = "<vmtx version=\"1.0\"><session/></vmtx>\n";

// Exports the sample session to `path` through the plug-in object.
int32_t ExportSample(const std::string& path) {
    SessionNativeInterface plugIn;
    sim::Registrar registrar;
    sim::PathSource paths(test::ToUtf16(path));
    sim::Session session;
    sim::BuildSampleSession(session);
    plugIn.Dispatch(0, static_cast<HostRegistrar*>(&registrar));
    plugIn.Dispatch(3, static_cast<HostPathSource*>(&paths));
    return plugIn.Dispatch(5, static_cast<HostSessionSource*>(session.ExportSide()));
}

// The export's result code, from a child process that may write files of at
// most `limit` bytes (a larger write fails with EFBIG, as on a full disk).
int32_t ExportSampleWithFileSizeLimit(const std::string& path, rlim_t limit) {
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(100);
        _exit(-ExportSample(path));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return -WEXITSTATUS(status);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

TEST(DiskFaults, ASaveThatCannotWriteTheWholeDocumentLeavesTheOldFile) {
    test::ScratchFolder reference;
    ASSERT_EQ(ExportSample(reference.Path("sample.vmtx")), 0);
    const std::string written = test::ReadFile(reference.Path("sample.vmtx"));
    ASSERT_GT(written.size(), 10000u);

    struct Case {
        rlim_t limit;
        int32_t expected;
    };
    const Case cases[] = {
        {0, -10},                       // not one byte
        {4096, -10},                    // a first block only
        {written.size() - 1, -10},      // all but the last byte
        {written.size(), 0},            // exactly room enough
    };
    for (const Case& c : cases) {
        test::ScratchFolder folder;
        const std::string target = folder.Write("session.vmtx", kOldDocument);
        EXPECT_EQ(ExportSampleWithFileSizeLimit(target, c.limit), c.expected) << c.limit;
        EXPECT_EQ(test::ReadFile(target), c.expected == 0 ? written : kOldDocument) << c.limit;
        EXPECT_THAT(FolderEntries(folder.Folder()), ElementsAre("session.vmtx")) << c.limit;
    }
}

}  // namespace
}  // namespace vspl

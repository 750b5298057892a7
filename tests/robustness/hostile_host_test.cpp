// Hosts that answer null where they may, and a document writer that fails
// part-way: every import and export still ends with its result code, gives
// back every reference it took, and a failed export leaves the file on disk
// as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/interfaces.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "plugin/session_interface.h"
#include "tests/support/files.h"
#include "xml/writer_testing.h"

namespace vspl {
namespace {

using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kOldDocument[] = "<vmtx version=\"1.0\"><session/></vmtx>\n";

std::string Example() { return std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"; }

// Each distinct operation of `calls`, in the order first called.
std::vector<std::string> Distinct(const std::vector<std::string>& calls) {
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    for (const std::string& call : calls) {
        if (seen.insert(call).second) distinct.push_back(call);
    }
    return distinct;
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

// The plug-in object as the entry point drives it, in this process, so that
// the writer's fault seam reaches it.
class HostileHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(plugIn.Dispatch(0, static_cast<HostRegistrar*>(&registrar)), 0); }
    void TearDown() override { testing::FailWriterOperation(std::nullopt); }

    int32_t Run(int32_t selector, const std::string& path, void* object) {
        paths.path = test::ToUtf16(path);
        EXPECT_EQ(plugIn.Dispatch(3, static_cast<HostPathSource*>(&paths)), 0);
        const int32_t result = plugIn.Dispatch(selector, object);
        plugIn.Dispatch(1, nullptr);  // drops the reference an export keeps
        return result;
    }
    int32_t Import(sim::Session& session, const std::string& path) {
        return Run(4, path, static_cast<HostSession*>(session.ImportSide()));
    }

    // Exports the sample session, made hostile by `prepare`, over an existing
    // file and checks what any export must leave behind; a written document
    // must read back when `readBack`. Answers the code.
    int32_t ExportSampleOverOldFile(const std::function<void(sim::Session&)>& prepare, const std::string& label,
                                    bool readBack = true) {
        test::ScratchFolder folder;
        const std::string target = folder.Write("session.vmtx", kOldDocument);
        sim::Session session;
        sim::BuildSampleSession(session);
        prepare(session);
        const int32_t result = Run(5, target, static_cast<HostSessionSource*>(session.ExportSide()));
        EXPECT_THAT(result, AnyOf(0, -10)) << label;
        EXPECT_THAT(session.Leaks(), IsEmpty()) << label;
        EXPECT_THAT(FolderEntries(folder.Folder()), ElementsAre("session.vmtx")) << label;
        if (result != 0) {
            EXPECT_EQ(test::ReadFile(target), kOldDocument) << label;
        } else if (readBack) {
            sim::Session reread;
            EXPECT_EQ(Import(reread, target), 0) << label << ": what was written does not read back";
            EXPECT_THAT(reread.Leaks(), IsEmpty()) << label;
        }
        return result;
    }

    void ImportExample(const std::function<void(sim::Session&)>& prepare, const std::string& label) {
        sim::Session session;
        prepare(session);
        EXPECT_THAT(Import(session, Example()), AnyOf(0, -4)) << label;
        EXPECT_THAT(session.Leaks(), IsEmpty()) << label;
    }

    // The create-or-get calls of a plain export of the sample session.
    std::vector<std::string> ExportCalls() {
        sim::Session session;
        sim::BuildSampleSession(session);
        test::ScratchFolder folder;
        EXPECT_EQ(Run(5, folder.Path("plain.vmtx"), static_cast<HostSessionSource*>(session.ExportSide())), 0);
        return session.refusableCalls;
    }
    std::vector<std::string> ImportCalls() {
        sim::Session session;
        EXPECT_EQ(Import(session, Example()), 0);
        return session.refusableCalls;
    }

    SessionNativeInterface plugIn;
    sim::Registrar registrar;
    sim::PathSource paths;
};

TEST_F(HostileHost, ExportSurvivesEachGetterAnsweringNull) {
    const std::vector<std::string> getters = Distinct(ExportCalls());
    ASSERT_THAT(getters, ::testing::Contains("HostTrackSource.GetEffectsRack"));
    for (const std::string& getter : getters) {
        ExportSampleOverOldFile([&](sim::Session& session) { session.Refuse(getter); }, getter);
    }
    ExportSampleOverOldFile([](sim::Session& session) { session.RefuseAll(); }, "all at once");
}

// The first and the last call of each getter: the first and the last object
// of each list, and a getter answering well before it fails.
TEST_F(HostileHost, ExportSurvivesTheFirstOrLastCallOfAGetterAnsweringNull) {
    const std::vector<std::string> calls = ExportCalls();
    std::map<std::string, std::pair<size_t, size_t>> firstAndLast;
    for (size_t position = 0; position < calls.size(); ++position) {
        firstAndLast.try_emplace(calls[position], position, position).first->second.second = position;
    }
    for (const auto& [getter, positions] : firstAndLast) {
        for (size_t position : {positions.first, positions.second}) {
            ExportSampleOverOldFile([&](sim::Session& session) { session.RefuseCall(position); },
                                    getter + " at call " + std::to_string(position), false);
        }
    }
}

TEST_F(HostileHost, ImportSurvivesEachCreateOrGetAnsweringNull) {
    const std::vector<std::string> operations = Distinct(ImportCalls());
    ASSERT_THAT(operations, ::testing::IsSupersetOf({"HostSession.AddFile", "HostSession.GetTrack"}));
    for (const std::string& operation : operations) {
        ImportExample([&](sim::Session& session) { session.Refuse(operation); }, operation);
    }
    ImportExample([](sim::Session& session) { session.RefuseAll(); }, "all at once");
}

TEST_F(HostileHost, ImportSurvivesAnyOneCreateOrGetCallAnsweringNull) {
    const size_t calls = ImportCalls().size();
    for (size_t position = 0; position < calls; ++position) {
        ImportExample([&](sim::Session& session) { session.RefuseCall(position); },
                      "call " + std::to_string(position));
    }
}

// A document cut short ends its import while elements are open: whatever
// the plug-in held of them is given back all the same.
TEST_F(HostileHost, ImportOfTheExampleCutAtAnyLineGivesBackWhatItHeld) {
    const std::string whole = test::ReadFile(Example());
    test::ScratchFolder folder;
    for (size_t end = whole.find('\n'); end < whole.rfind("</vmtx>"); end = whole.find('\n', end + 1)) {
        const std::string path = folder.Write("cut.vmtx", whole.substr(0, end + 1));
        sim::Session session;
        const std::string label = "cut after byte " + std::to_string(end + 1);
        EXPECT_EQ(Import(session, path), -4) << label;
        EXPECT_THAT(session.Leaks(), IsEmpty()) << label;
        ASSERT_FALSE(session.messages.empty()) << label;
        EXPECT_THAT(session.messages.back(), ::testing::StartsWith("XML FATAL ERROR: (line: ")) << label;
    }
}

TEST_F(HostileHost, ExportFailsWholeWhereverTheDocumentWriterFails) {
    testing::FailWriterOperation(std::nullopt);
    ExportCalls();
    const uint64_t operations = testing::WriterOperationCount();
    ASSERT_GT(operations, 1000u);
    for (uint64_t position = 0; position < operations; ++position) {
        testing::FailWriterOperation(position);
        EXPECT_EQ(ExportSampleOverOldFile([](sim::Session&) {}, "operation " + std::to_string(position), false), -10);
    }
    testing::FailWriterOperation(operations);
    EXPECT_EQ(ExportSampleOverOldFile([](sim::Session&) {}, "past the last operation"), 0);
}

}  // namespace
}  // namespace vspl

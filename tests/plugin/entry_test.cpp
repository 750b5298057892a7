// The selector protocol, through the library loaded as the host loads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "host/interfaces.h"
#include "hostsim/plugin_host.h"
#include "hostsim/session.h"
#include "tests/support/files.h"
#include "tests/support/plugin_library.h"

namespace vspl {
namespace {

using test::ScratchFolder;
using test::ToUtf16;

// Drives the loaded library through its numbered selectors, with simulated host objects on the
// other side. The order of calls matters: registration first, then a path, then an import or
// export that uses the path remembered from the earlier call. Results come back as 0 or a negative
// code, while effects are read from the session's fields, its journal and its reference counts. An
// export leaves one host object held, so tests that look for leaks after an export make one more
// call first.
enum Selector : int32_t { kRegister = 0, kReserved = 1, kShutdown = 2, kSetPath = 3, kImport = 4, kExport = 5 };

class PlugInProtocol : public ::testing::Test {
protected:
    void TearDown() override {
        // Shutdown has to come before the leak checks, so that the library can first drop what it
        // still holds of the registrar and the path source.
        library.Call(kShutdown, nullptr);
        EXPECT_TRUE(registrar.Leaks().empty());
        EXPECT_TRUE(paths.Leaks().empty());
    }

    // The cast picks the interface base while the real type is still known; behind the void
    // pointer of Call no conversion to a base can happen.
    void Register() { ASSERT_EQ(library.Call(kRegister, static_cast<HostRegistrar*>(&registrar)), 0); }
    // A failed ASSERT here returns from this helper only, and the test that called it goes on.
    void SetPath(const std::string& path) {
        paths.path = ToUtf16(path);
        ASSERT_EQ(library.Call(kSetPath, static_cast<HostPathSource*>(&paths)), 0);
    }
    int32_t Import(sim::Session& session) { return library.Call(kImport, session.ImportSide()); }
    int32_t Export(sim::Session& session) { return library.Call(kExport, session.ExportSide()); }

    // Members are destroyed in reverse order, so the library outlives the host objects declared
    // after it.
    test::PlugInLibrary library;
    sim::Registrar registrar;
    sim::PathSource paths;
    ScratchFolder folder;
};

TEST_F(PlugInProtocol, SelectorsOutsideTheProtocolAndMissingObjects) {
    sim::Session session;
    struct Case {
        int32_t selector;
        void* object;
        int32_t expected;
    };
    // An unknown number gives -2 with or without an object. A selector that needs an object gives
    // -6 for null, and the two that need none give 0.
    const Case cases[] = {
        {7, nullptr, -2}, {-1, nullptr, -2}, {7, session.ImportSide(), -2}, {-1, session.ExportSide(), -2},
        {kRegister, nullptr, -6}, {kSetPath, nullptr, -6}, {kImport, nullptr, -6}, {kExport, nullptr, -6},
        {kReserved, nullptr, 0}, {kShutdown, nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(library.Call(c.selector, c.object), c.expected) << c.selector;
    // Both sides of the session were passed in above, yet an unknown selector must not call them.
    EXPECT_TRUE(session.journal.empty());
}

TEST_F(PlugInProtocol, RegistrationAnnouncesThePlugInAndTheVmtxFormat) {
    Register();
    const std::vector<std::pair<int32_t, int32_t>> versions = {{1, 3}, {1, 3}};
    EXPECT_EQ(registrar.interfaceVersions, versions);
    EXPECT_EQ(registrar.classId, "3B9D7A21-5C6E-4F80-A1D2-7E4C9B0F1A63");
    EXPECT_EQ(registrar.displayName, u"Velomar Vmtx plug-in");
    for (const auto* formats : {&registrar.importFormats, &registrar.exportFormats}) {
        // ASSERT rather than EXPECT, since front() on an empty list is undefined.
        ASSERT_EQ(formats->size(), 1u);
        EXPECT_EQ(formats->front().name, u"Velomar Session");
        EXPECT_EQ(formats->front().extensions, std::vector<std::u16string>{u"vmtx"});
    }
}

TEST_F(PlugInProtocol, ImportAndExportBeforeRegistrationDoNothing) {
    const std::string path = folder.Write("s.vmtx", "<vmtx><session/></vmtx>");
    SetPath(path);
    sim::Session session;
    EXPECT_EQ(Import(session), 0);
    EXPECT_EQ(Export(session), 0);
    library.Call(kReserved, nullptr);
    // The single entry is the export side being asked for the object to hold; neither call gets
    // any further into the session.
    EXPECT_EQ(session.journal, std::vector<std::string>{"HostSessionSource.GetHeldObject()"});
}

TEST_F(PlugInProtocol, ImportAndExportThroughTheRememberedPath) {
    Register();
    SetPath(folder.Write("in.vmtx", R"(<vmtx version="1.0"><session sampleRate="44100"><name>Take</name></session></vmtx>)"));
    sim::Session session;
    ASSERT_EQ(Import(session), 0);
    EXPECT_EQ(session.sampleRate, 44100);
    EXPECT_EQ(session.name, u"Take");

    // Replaces the remembered path. No file exists there yet, so the text read back can only come
    // from this export.
    SetPath(folder.Path("out.vmtx"));
    ASSERT_EQ(Export(session), 0);
    const std::string written = test::ReadFile(folder.Path("out.vmtx"));
    EXPECT_NE(written.find("sampleRate=\"44100\""), std::string::npos);
    library.Call(kReserved, nullptr);  // lets the held object go
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

// A path source that gives no string leaves the remembered path as it was.
TEST_F(PlugInProtocol, APathSourceWithoutAPathKeepsThePreviousPath) {
    Register();
    SetPath(folder.Write("kept.vmtx", R"(<vmtx><session sampleRate="22050"/></vmtx>)"));
    // The source still has the path in its field; only this flag makes it give none.
    paths.refuseGetPath = true;
    ASSERT_EQ(library.Call(kSetPath, static_cast<HostPathSource*>(&paths)), 0);
    // Proves that the plug-in asked and was refused, so the import below rests on the path from
    // the first call.
    EXPECT_EQ(paths.calls.back(), "HostPathSource.GetPath()");
    sim::Session session;
    ASSERT_EQ(Import(session), 0);
    EXPECT_EQ(session.sampleRate, 22050);
}

TEST_F(PlugInProtocol, EmptyPathsFailBothWays) {
    Register();
    sim::Session session;
    // No path was ever set, and each direction reports that with its own code.
    EXPECT_EQ(Import(session), -4);
    EXPECT_EQ(Export(session), -10);
    library.Call(kReserved, nullptr);
    ASSERT_FALSE(session.progress.empty());
    EXPECT_EQ(session.progress.front().step, 0);
    EXPECT_EQ(session.progress.front().total, 7);
}

// The object the host asks the plug-in to keep alive is held from an export
// until the next call of any selector.
TEST_F(PlugInProtocol, TheHeldObjectLivesUntilTheNextCall) {
    Register();
    SetPath(folder.Path("out.vmtx"));
    sim::Session session;
    // The count is compared with its starting value, so the test does not depend on what the
    // session itself holds.
    const int64_t before = session.heldObject.references();
    ASSERT_EQ(Export(session), 0);
    EXPECT_EQ(session.heldObject.references(), before + 1);
    // Even a selector that is rejected with -2 releases the object.
    EXPECT_EQ(library.Call(99, nullptr), -2);
    EXPECT_EQ(session.heldObject.references(), before);
}

TEST_F(PlugInProtocol, FailedImportsFailCleanlyAndLeaveNoReference) {
    Register();
    ScratchFolder inputs;
    // Each input fails at a different point: unclosed elements, a foreign root, no bytes, bytes
    // that are not XML, no file, and a folder in place of a file. The binary one passes its length
    // because it starts with a zero byte.
    const std::string cases[] = {
        inputs.Write("malformed.vmtx", "<vmtx><session>"),
        inputs.Write("other-root.vmtx", "<html><session/></html>"),
        inputs.Write("empty.vmtx", ""),
        inputs.Write("binary.vmtx", std::string("\x00\xff\xfe\x01", 4)),
        inputs.Path("missing.vmtx"),
        inputs.Folder(),
    };
    for (const std::string& path : cases) {
        SetPath(path);
        sim::Session session;
        EXPECT_EQ(Import(session), -4) << path;
        // Checked without a further call, as a failed import must leave nothing held.
        EXPECT_EQ(session.Leaks(), std::vector<std::string>{}) << path;
    }
}

// Whatever the XML library raises while saving ends as the export's failure,
// and the session file already on disk stays as it was.
TEST_F(PlugInProtocol, AnExportTheLibraryCannotSaveFailsAndKeepsTheOldFile) {
    Register();
    const std::string path = folder.Write("keep.vmtx", "the user's session");
    SetPath(path);
    // XML 1.0 allows neither U+FFFE nor U+FFFF in a document, so these names can be set in a
    // session but not saved.
    for (const char16_t* name : {u"a\uFFFEb", u"tab\tand\uFFFF"}) {
        sim::Session session;
        session.name = name;
        EXPECT_EQ(Export(session), -10);
        EXPECT_EQ(test::ReadFile(path), "the user's session");
        library.Call(kReserved, nullptr);
        EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace vspl

// The sample session through the built plug-in: what it writes reads back to
// the same host values, and every reference the plug-in took is given back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/interfaces.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tests/support/files.h"
#include "tests/support/plugin_library.h"
#include "tests/support/schema.h"

namespace vspl {
namespace {

using ::testing::IsEmpty;

// The plug-in is driven by number: 0 takes the registrar, 3 the path source, 5 exports, 4 imports,
// and 2 ends the sequence with no argument.
TEST(SampleSession, ExportThenImportGivesTheSameSession) {
    test::PlugInLibrary library;
    test::ScratchFolder folder;
    sim::Registrar registrar;
    // One path source serves both directions, so the import reads the very document the export
    // wrote.
    sim::PathSource path(test::ToUtf16(folder.Path("sample.vmtx")));
    ASSERT_EQ(library.Call(0, static_cast<HostRegistrar*>(&registrar)), 0);
    ASSERT_EQ(library.Call(3, static_cast<HostPathSource*>(&path)), 0);

    sim::Session sample;
    sim::BuildSampleSession(sample);
    ASSERT_EQ(library.Call(5, static_cast<HostSessionSource*>(sample.ExportSide())), 0);
    // One reference is the session's own and one the plug-in's. The count has to be read before
    // the import, since the next call gives the plug-in's reference back.
    EXPECT_EQ(sample.heldObject.references(), 2) << "held by the plug-in until its next call";
    EXPECT_EQ(test::SchemaFindings(folder.Path("sample.vmtx")), "");

    sim::Session copy;
    ASSERT_EQ(library.Call(4, static_cast<HostSession*>(copy.ImportSide())), 0);
    EXPECT_THAT(copy.messages, IsEmpty());
    EXPECT_EQ(sim::DumpDifference(sample.Dump(), copy.Dump()), "");

    // References are counted only after this call, when the plug-in has nothing left to hold.
    ASSERT_EQ(library.Call(2, nullptr), 0);
    EXPECT_THAT(sample.Leaks(), IsEmpty());
    EXPECT_THAT(copy.Leaks(), IsEmpty());
    EXPECT_THAT(registrar.Leaks(), IsEmpty());
    EXPECT_THAT(path.Leaks(), IsEmpty());
}

}  // namespace
}  // namespace vspl

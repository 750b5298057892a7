// The session in examples/ was written by the plug-in from the sample
// session; it must keep reading back into exactly that session.
#include <gtest/gtest.h>

#include "hostsim/sample.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

TEST(Examples, TheCompleteSessionReadsBackIntoTheSampleSession) {
    sim::Session expected;
    sim::BuildSampleSession(expected);
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.ImportFile(session, std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"));
    EXPECT_EQ(sim::DumpDifference(expected.Dump(), session.Dump()), "");
    EXPECT_TRUE(session.messages.empty());
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vspl

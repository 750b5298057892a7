// How deep a document may nest its elements: up to 10,000 levels it reads
// as any other; deeper, the import ends with a fatal error at that element.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace vspl {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// `levels` elements in all: the root, an open audio track, and unknown
// elements inside it.
std::string NestedInATrack(int levels) {
    std::string document = "<vmtx><session><tracks><audioTrack id=\"5\">";
    const int unknown = levels - 4;
    for (int i = 0; i < unknown; ++i) document += "<d>";
    for (int i = 0; i < unknown; ++i) document += "</d>";
    return document + "</audioTrack></tracks></session></vmtx>";
}

TEST(Nesting, TenThousandLevelsReadAndOneMoreEndsTheImport) {
    struct Case {
        int levels;
        bool imports;
    };
    for (const Case c : {Case{10000, true}, Case{10001, false}, Case{1000000, false}}) {
        test::Harness harness;
        sim::Session session;
        EXPECT_EQ(harness.Import(session, NestedInATrack(c.levels)), c.imports) << c.levels;
        EXPECT_EQ(test::CallsTo(session, "HostSession.GetTrack"), std::vector<std::string>{"HostSession.GetTrack(5)"});
        EXPECT_THAT(session.Leaks(), IsEmpty()) << c.levels << ": the open track is given back";
        if (c.imports) {
            EXPECT_THAT(session.messages, IsEmpty());
        } else {
            // The position just after the start tag of the 10,001st level.
            EXPECT_THAT(session.messages,
                        ElementsAre("XML FATAL ERROR: (line: 1, col: 30034) [ " + harness.folder.Path("session.vmtx") +
                                    "] elements are nested more than 10000 levels deep\n"))
                << c.levels;
        }
    }
}

}  // namespace
}  // namespace vspl

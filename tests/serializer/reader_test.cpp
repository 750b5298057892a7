// The reader state machine: the root check, dispatch by element and state,
// skipping, text collection, progress and parse errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serializer/parse_message.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using test::CallsTo;
using test::Harness;
using test::InSession;

// Gathers the step of each progress report in the order sent. The total is checked here as well,
// with a non-fatal EXPECT, so a wrong total fails the calling test while the full list of steps
// still comes back for comparison.
std::vector<int32_t> Steps(const sim::Session& session) {
    std::vector<int32_t> steps;
    for (const sim::Progress& report : session.progress) {
        EXPECT_EQ(report.total, 7);
        steps.push_back(report.step);
    }
    return steps;
}

TEST(ReaderStateMachine, AnEmptySessionRunsItsHandlersOnce) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, "<vmtx><session/></vmtx>"));
    EXPECT_EQ(CallsTo(session, "HostSession.SetSampleRate").size(), 1u);
    EXPECT_EQ(CallsTo(session, "HostSession.SetCurrentTime"), std::vector<std::string>{"HostSession.SetCurrentTime(0)"});
    // Step 0 is the report sent at the start of a read, and step 1 is counted for the session
    // element, which counts even when it is empty.
    EXPECT_EQ(Steps(session), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

TEST(ReaderStateMachine, ADocumentWithAnotherRootIsNotASessionFile) {
    // One document for each way to miss the root: another name, the right name in the wrong case,
    // and another local name behind a prefix.
    for (const char* document : {"<session/>", "<VMTX><session/></VMTX>", "<v:session xmlns:v='urn:a'/>"}) {
        Harness harness;
        sim::Session session;
        EXPECT_FALSE(harness.Import(session, document)) << document;
        // The whole journal is compared, so the start report has to be the only entry: a document
        // refused at its root leaves no other recorded call on the session.
        EXPECT_EQ(session.journal, std::vector<std::string>{"HostSession.ReportProgress(0, 7, 0, 0)"}) << document;
    }
}

// The root is recognised by its local name, whatever its prefix.
TEST(ReaderStateMachine, ARootWithANamespacePrefixIsStillTheRoot) {
    Harness harness;
    sim::Session session;
    EXPECT_TRUE(harness.Import(session, "<v:vmtx xmlns:v='urn:v'><v:session/></v:vmtx>"));
    // The session element carries the prefix too, so this call shows that elements below the root
    // are also matched by local name.
    EXPECT_EQ(CallsTo(session, "HostSession.SetSampleRate").size(), 1u);
}

TEST(ReaderStateMachine, ElementsOutOfPlaceAreSkippedWithTheirWholeSubtree) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, R"(<vmtx>
  <unknown><files><file id="1"/></files></unknown>
  <files><file id="2"/><nested><file id="3"/></nested></files>
  <session><files><file id="4"/></files></session>
  <tracks><audioTrack id="5"/></tracks>
</vmtx>)"));
    // Of the five ids only 2 stands where it counts, in a files element directly under the root.
    // File 1 is lost with its unknown parent, file 3 with the nested element around it, file 4
    // because files does not belong in a session, and track 5 because tracks does not belong under
    // the root.
    EXPECT_EQ(CallsTo(session, "HostSession.AddFile"), std::vector<std::string>{"HostSession.AddFile(2)"});
    EXPECT_TRUE(CallsTo(session, "HostSession.GetTrack").empty());
}

// Only the root's end closes the document: an element named like the root
// further down is skipped with its content, and reading goes on after it.
TEST(ReaderStateMachine, AnInnerElementNamedLikeTheRootIsSkippedLikeAnyOther) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, R"(<vmtx><session><vmtx><name>inner</name></vmtx><name>after</name><vmtx/></session>
<files><file id="2"/></files></vmtx>)"));
    EXPECT_EQ(session.name, u"after");
    EXPECT_EQ(CallsTo(session, "HostSession.SetCurrentTime").size(), 1u);
    EXPECT_EQ(CallsTo(session, "HostSession.AddFile"), std::vector<std::string>{"HostSession.AddFile(2)"});
    // Session and files make steps 1 and 2; the two inner vmtx elements are skipped and add none.
    EXPECT_EQ(Steps(session), (std::vector<int32_t>{0, 1, 2}));
}

TEST(ReaderStateMachine, TextIsJoinedAcrossEventsAndTrimmed) {
    struct Case {
        const char* name;
        std::u16string expected;
    };
    // In the second case the pieces join to a tab, " a<b ", " c " and a line end. Trimming works
    // on the joined text, so it also takes the outer space that came from the CDATA section, while
    // the two spaces between b and c stay. A no-break space is not trimmed. In the last case the
    // start of x drops "first", but its end tag clears nothing, so "skipped" and "last" run
    // together.
    const Case cases[] = {
        {"<name>  Drums &amp; Bass\n</name>", u"Drums & Bass"},
        {"<name>\t<![CDATA[ a<b ]]> c \r\n</name>", u"a<b  c"},
        {"<name> \n\t </name>", u""},
        {"<name>\u00a0kept\u00a0</name>", u"\u00a0kept\u00a0"},
        // Every start tag empties the buffer, a skipped one too.
        {"<name>first<x>skipped</x>last</name>", u"skippedlast"},
    };
    for (const Case& c : cases) {
        Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, InSession(c.name))) << c.name;
        EXPECT_EQ(session.name, c.expected) << c.name;
    }
}

TEST(ReaderStateMachine, ProgressCountsEachTopLevelSectionAndStopsAtSeven) {
    Harness harness;
    sim::Session session;
    std::string sections;
    // Ten sections, which with the session and files elements make twelve counted elements.
    // Sections that repeat count again. After the opening 0 the step reaches 7 at the seventh
    // element, and the other five report 7 once more, so the step never passes the total.
    for (int i = 0; i < 5; ++i) sections += "<tracks/><clipGroups/>";
    ASSERT_TRUE(harness.Import(session, "<vmtx><session>" + sections + "</session><files/></vmtx>"));
    EXPECT_EQ(Steps(session), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 7, 7, 7, 7, 7}));
}

TEST(ReaderStateMachine, MalformedDocumentsReachTheSinkAndFailTheImport) {
    Harness harness;
    sim::Session session;
    EXPECT_FALSE(harness.Import(session, "<vmtx><session>\n<name>x</session></vmtx>"));
    ASSERT_EQ(session.messages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It fixes the line, where the end tag does not match the open name, and leaves the column
    // free.
    EXPECT_EQ(session.messages[0].rfind("XML FATAL ERROR: (line: 2, col: ", 0), 0u) << session.messages[0];
    EXPECT_EQ(session.messages[0].back(), '\n');
    // The session was still open when the parse failed, and its references must be given back all
    // the same.
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

// What the library knows of a problem's place reaches the host as it is: the
// identifiers in brackets only when there is one, a public id before the
// system id.
TEST(ReaderStateMachine, ParseProblemsAreWordedByKindPlaceAndIdentifiers) {
    struct Case {
        ParseProblemKind kind;
        uint64_t line, column;
        String publicId, systemId;
        std::string expected;
    };
    // One space parts the two identifiers even when one of them is empty, hence "[ /s/a.vmtx]" and
    // "[-//V//x ]"; with both empty the brackets go too. The last case uses 2^40 and the largest
    // 64-bit value, which a detour through a narrower or signed type would change.
    const Case cases[] = {
        {ParseProblemKind::Error, 4, 2, u"", u"/s/a.vmtx", "XML ERROR: (line: 4, col: 2) [ /s/a.vmtx] text\n"},
        {ParseProblemKind::FatalError, 12, 7, u"", u"", "XML FATAL ERROR: (line: 12, col: 7) text\n"},
        {ParseProblemKind::Warning, 1, 1, u"-//V//x", u"a.dtd", "XML WARNING: (line: 1, col: 1) [-//V//x a.dtd] text\n"},
        {ParseProblemKind::Error, 0, 0, u"-//V//x", u"", "XML ERROR: (line: 0, col: 0) [-//V//x ] text\n"},
        {ParseProblemKind::FatalError, uint64_t{1} << 40, 18446744073709551615u, u"", u"",
         "XML FATAL ERROR: (line: 1099511627776, col: 18446744073709551615) text\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::ToUtf8(ParseProblemMessage(c.kind, c.line, c.column, c.publicId, c.systemId, u"text")),
                  c.expected);
    }
}

// Without a message sink nobody hears of the error, so the import must not
// pretend that it worked.
TEST(ReaderStateMachine, MalformedDocumentsFailEvenWithoutASink) {
    Harness harness;
    sim::Session session;
    // Has to come before the import, which then gets null when it asks for the sink; the return
    // value is the only sign of failure left.
    session.Refuse("HostSession.GetMessageSink");
    EXPECT_FALSE(harness.Import(session, "<vmtx><session/><files></vmtx>"));
    EXPECT_TRUE(session.messages.empty());
}

TEST(ReaderStateMachine, AWarningReachesTheSinkAndTheImportGoesOn) {
    Harness harness;
    sim::Session session;
    EXPECT_TRUE(harness.Import(session, "<!DOCTYPE vmtx [<!ATTLIST vmtx a CDATA #IMPLIED><!ATTLIST vmtx a CDATA #IMPLIED>]>"
                                        "<vmtx><files><file id='1'/></files></vmtx>"));
    ASSERT_EQ(session.messages.size(), 1u);
    EXPECT_EQ(session.messages[0].rfind("XML WARNING: (line: 1, col: ", 0), 0u) << session.messages[0];
    EXPECT_EQ(CallsTo(session, "HostSession.AddFile").size(), 1u);
}

// A session file can neither pull another file into the session nor exhaust
// memory: each such import ends as a clean read without the reference, or as
// a failure with a message.
TEST(ReaderStateMachine, HostileDocumentsReadCleanlyOrFailWithAMessage) {
    Harness harness;
    const std::string secret = harness.folder.Write("secret.txt", "TOP-SECRET");
    std::string laughs = "<!DOCTYPE vmtx [<!ENTITY l0 'lol'>";
    // Each level names the one below it ten times: l1 stands for 30 letters, l2 for 300, and l12
    // for 3 * 10^12, far beyond what memory could hold if it were expanded.
    for (int level = 1; level <= 12; ++level) {
        laughs += "<!ENTITY l" + std::to_string(level) + " '";
        for (int i = 0; i < 10; ++i) laughs += "&l" + std::to_string(level - 1) + ";";
        laughs += "'>";
    }
    // The outside file is named once by a file URL and once by its bare path, since the two may be
    // resolved differently.
    const std::string documents[] = {
        "<!DOCTYPE vmtx [<!ENTITY s SYSTEM 'file://" + secret + "'>]><vmtx><session><name>&s;</name></session></vmtx>",
        "<!DOCTYPE vmtx [<!ENTITY s SYSTEM '" + secret + "'>]><vmtx><session><name>&s;</name></session></vmtx>",
        laughs + "]><vmtx><session><name>&l12;</name></session></vmtx>",
    };
    for (const std::string& document : documents) {
        sim::Session session;
        const bool imported = harness.Import(session, document);
        EXPECT_EQ(session.name.find(u"SECRET"), std::u16string::npos);
        EXPECT_LT(session.name.size(), 100000u);
        // Either result is accepted, but a failure has to be explained to the host.
        if (!imported) {
            EXPECT_FALSE(session.messages.empty()) << document.substr(0, 60);
        }
        EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
    }
}

TEST(ReaderStateMachine, ASecondReadStartsAfreshAfterOneThatFailedWhileSkipping) {
    Harness harness;
    sim::Session broken;
    // The input ends with both elements open, so this read stops in the middle of a skip. The same
    // harness then reads again: a skip depth left over from here would swallow file 9 below.
    EXPECT_FALSE(harness.Import(broken, "<vmtx><unknown><deeper>", "broken.vmtx"));
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, "<vmtx><files><file id='9'/></files></vmtx>"));
    EXPECT_EQ(CallsTo(session, "HostSession.AddFile"), std::vector<std::string>{"HostSession.AddFile(9)"});
}

TEST(ReaderStateMachine, AnEmptyPathFailsAfterReportingTheStart) {
    Harness harness;
    sim::Session session;
    // Read is called directly here, with the empty path as its input. The start report is sent
    // before the path proves unusable, and the reference handed over in the HostPtr must be
    // released on this early way out as well.
    EXPECT_FALSE(harness.serializer.Read(u"", HostPtr<HostSession>(session.ImportSide())));
    EXPECT_EQ(session.journal, std::vector<std::string>{"HostSession.ReportProgress(0, 7, 0, 0)"});
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vspl

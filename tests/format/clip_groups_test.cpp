/*
 * Tests how clip groups are read into host calls, how they are written, and whether they survive
 * an export, an import and a second export. Each test has its own session, so no calls carry over.
 * The reading tests compare whole lists of recorded calls, which makes the order count as much as
 * the arguments.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/round_trip.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using test::CallsTo;
using Calls = std::vector<std::string>;

std::string InClipGroups(const std::string& body) { return test::InSession("<clipGroups>" + body + "</clipGroups>"); }

TEST(ClipGroupReading, MembersAtTheirElementsAndTheTrimmedNameAtTheGroupEnd) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, InClipGroups(R"(
        <clipGroup id="40" hue="0.125" other="x">
          <item trackID="3" clipID="10"/>
          <name>
            Chor  &lt;A&gt; 🎶&#9;</name>
          <item/>
        </clipGroup>)")));
    EXPECT_EQ(CallsTo(session, "HostSession.CreateClipGroup"), Calls{"HostSession.CreateClipGroup(40)"});
    // The hue comes first, each item at its own element, and the name last, although it stands
    // before the second item in the document. Trimming takes the line break in front and the tab
    // behind but keeps the double space inside. An item without attributes passes 0 for both ids,
    // and the attribute other is ignored.
    EXPECT_EQ(CallsTo(session, "HostClipGroup."), (Calls{
                                                      "HostClipGroup.SetHue(0.125)",
                                                      "HostClipGroup.AddItem(3, 10)",
                                                      "HostClipGroup.AddItem(0, 0)",
                                                      "HostClipGroup.SetName(\"Chor  <A> 🎶\")",
                                                  }));
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(ClipGroupReading, NamesIdsAndHues) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, InClipGroups(R"(
        <clipGroup id="1"><name>first</name><name>second</name></clipGroup>
        <clipGroup hue="0.5"/>
        <clipGroup id="4294967295" hue="x"><name>   </name></clipGroup>)")));
    // A missing id is passed as 0, and 4294967295 stays unsigned.
    EXPECT_EQ(CallsTo(session, "HostSession.CreateClipGroup"),
              (Calls{"HostSession.CreateClipGroup(1)", "HostSession.CreateClipGroup(0)",
                     "HostSession.CreateClipGroup(4294967295)"}));
    // The last name wins, so "first" does not reach the host. A group with no name and one with
    // only spaces both get an empty name; a missing hue and the unreadable "x" both become 0.
    EXPECT_EQ(CallsTo(session, "HostClipGroup."), (Calls{
                                                      "HostClipGroup.SetHue(0)",
                                                      "HostClipGroup.SetName(\"second\")",
                                                      "HostClipGroup.SetHue(0.5)",
                                                      "HostClipGroup.SetName(\"\")",
                                                      "HostClipGroup.SetHue(0)",
                                                      "HostClipGroup.SetName(\"\")",
                                                  }));
}

TEST(ClipGroupReading, GroupTheHostRefusesIsSkippedWithItsMembers) {
    test::Harness harness;
    sim::Session session;
    // The refusal applies to id 40 alone, so group 41 shows whether reading recovers.
    session.Refuse("HostSession.CreateClipGroup", 40);
    ASSERT_TRUE(harness.Import(session, InClipGroups(R"(
        <clipGroup id="40"><name>refused</name><item trackID="3" clipID="10"/></clipGroup>
        <clipGroup id="41"><item trackID="3" clipID="11"/><name>kept</name></clipGroup>)")));
    EXPECT_EQ(CallsTo(session, "HostClipGroup."), (Calls{
                                                      "HostClipGroup.SetHue(0)",
                                                      "HostClipGroup.AddItem(3, 11)",
                                                      "HostClipGroup.SetName(\"kept\")",
                                                  }));
    EXPECT_EQ(session.progress.back().step, 2);  // `clipGroups` still counts as read
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(ClipGroupWriting, GroupsWithNamesAndMembersInTheHostsOrder) {
    sim::Session session;
    sim::ClipGroup& chorus = session.AddClipGroup(40);
    // Each pair is track id, then clip id. The largest unsigned 32-bit id must be written as
    // 4294967295, not as -1.
    chorus.items = {{3, 10}, {4294967295, 12}};
    chorus.hue = 0.125;
    chorus.name = u"Chor <A> & \"B\" 🎶";
    session.AddClipGroup(7);
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // In element text the writer escapes &, < and > but leaves quotes alone. An empty name still
    // gets its element, and group 40 stays ahead of group 7 because the host's order is kept.
    EXPECT_EQ(test::Slice(*document, "<clipGroups>", "</clipGroups>"), R"(<clipGroups>
      <clipGroup hue="0.125" id="40">
        <name>Chor &lt;A&gt; &amp; "B" 🎶</name>
        <item clipID="10" trackID="3"/>
        <item clipID="12" trackID="4294967295"/>
      </clipGroup>
      <clipGroup hue="0" id="7">
        <name/>
      </clipGroup>
    </clipGroups>)");
}

TEST(ClipGroupWriting, SessionWithoutGroupsHasAnEmptyElement) {
    sim::Session session;
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<clipGroups/>"), std::string::npos);
}

TEST(ClipGroupRoundTrip, EveryFieldSurvivesExportAndImport) {
    sim::Session original;
    test::PrepareForRoundTrip(original);
    sim::ClipGroup& chorus = original.AddClipGroup(40);
    // The pair {3, 10} occurs twice, so a reader or writer that dropped duplicates would fail.
    chorus.items = {{3, 10}, {4, 12}, {3, 10}};
    // No double holds 0.1 exactly, so the text needs enough digits to read back as the same
    // number.
    chorus.hue = 0.1;
    chorus.name = u"Chor <A> & \"B\" 'c' – Ü 🎶";
    sim::ClipGroup& tutti = original.AddClipGroup(41);
    // Both ids lie above the signed 32-bit range, which ends at 2147483647.
    tutti.items = {{4294967295, 2147483648}};
    tutti.hue = 0.875;
    tutti.name = u"Tutti";
    // A group with id 0 and nothing else set has to come back too.
    original.AddClipGroup(0);

    const test::RoundTrip trip = test::ExportImportExport(original);
    ASSERT_TRUE(trip.first);
    ASSERT_TRUE(trip.imported);
    // The dumps compare the state of the two sessions; the next line compares the two documents.
    EXPECT_EQ(trip.copyDump, original.Dump());
    EXPECT_EQ(trip.second, trip.first);
    // The message is built only when the check fails, and then leaks has a first entry.
    EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
}

}  // namespace
}  // namespace vspl

/*
 * Checks how the metronome settings and track are read from a session document, written to one,
 * and kept over both. The reading tests import a small document and compare the host calls the
 * simulated session recorded, in their order. The writing tests fill a simulated metronome, export
 * it and look at the resulting text or at the calls made on the source. The last test joins both
 * directions and compares the session dumps and the documents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/round_trip.h"
#include "tests/support/harness.h"
#include "xml/writer_testing.h"

namespace vspl {
namespace {

using test::CallsTo;
using Calls = std::vector<std::string>;

// Returns the recorded calls in order. The dot in the prefix keeps out the HostMetronomeSource
// calls, which belong to exporting. The attributes go into the XML as they are, so character
// references in them are resolved by the parser.
Calls MetronomeCallsFor(const std::string& attributes) {
    test::Harness harness;
    sim::Session session;
    EXPECT_TRUE(harness.Import(session, test::InSession("<metronome " + attributes + "/>")));
    return CallsTo(session, "HostMetronome.");
}

TEST(MetronomeReading, PatternIsSplitAtSpacesAndUnknownBeatsArePassedOver) {
    struct Case {
        const char* pattern;
        const char* call;  // null: no pattern passed
    };
    // The words map to none 0, downBeat 1, upBeat 2 and subdivision 3, in exact case. Double,
    // leading and trailing spaces add no beat. A tab given as a reference stays a tab, so that
    // case is one unknown word. When no known beat is left, SetPattern is not called at all.
    const Case cases[] = {
        {"downBeat upBeat", "HostMetronome.SetPattern([1, 2], 2)"},
        {"downBeat  upBeat", "HostMetronome.SetPattern([1, 2], 2)"},
        {"downBeat tick upBeat", "HostMetronome.SetPattern([1, 2], 2)"},
        {"downBeat upBeat upBeat upBeat ", "HostMetronome.SetPattern([1, 2, 2, 2], 4)"},
        {" none subdivision none", "HostMetronome.SetPattern([0, 3, 0], 3)"},
        {"downBeat&#9;upBeat", nullptr},
        {"DownBeat UPBEAT", nullptr},
        {"   ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const Calls calls = MetronomeCallsFor(R"(pattern=")" + std::string(c.pattern) + R"(")");
        // SetEnabled and SetSoundSet come first in every import; the check also keeps begin() + 2
        // within the vector.
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(Calls(calls.begin() + 2, calls.end()), c.call ? Calls{c.call} : Calls{});
    }
}

TEST(MetronomeReading, SoundSetNamesAndTheDefault) {
    const char* const names[] = {"african1", "african2", "beeps",  "cymbals", "kit",
                                 "latin1",   "latin2",   "latin3", "sticks",  "tabla"};
    // The position in the list is the code the host gets: african1 is 0, kit 4 and tabla 9.
    for (int32_t code = 0; code < 10; ++code) {
        SCOPED_TRACE(names[code]);
        EXPECT_EQ(MetronomeCallsFor(R"(soundSet=")" + std::string(names[code]) + R"(")").at(1),
                  "HostMetronome.SetSoundSet(" + std::to_string(code) + ")");
    }
    // A wrong case, a number in place of a name and a missing attribute all end at 8, the code of
    // sticks.
    for (const char* attribute : {R"(soundSet="Kit")", R"(soundSet="4")", R"(soundSet="12")", ""}) {
        SCOPED_TRACE(attribute);
        EXPECT_EQ(MetronomeCallsFor(attribute).at(1), "HostMetronome.SetSoundSet(8)");
    }
}

TEST(MetronomeReading, EnabledOnlyForTheWordTrue) {
    EXPECT_EQ(MetronomeCallsFor(R"(enabled="true")"),
              (Calls{"HostMetronome.SetEnabled(true)", "HostMetronome.SetSoundSet(8)"}));
    EXPECT_EQ(MetronomeCallsFor(R"(enabled="1")").at(0), "HostMetronome.SetEnabled(false)");
    EXPECT_EQ(MetronomeCallsFor("").at(0), "HostMetronome.SetEnabled(false)");
}

TEST(MetronomeReading, SessionWithoutAMetronomeIgnoresTheSettings) {
    test::Harness harness;
    sim::Session session;
    // With GetMetronome refused the import must still succeed, ask just once and leave the session
    // without a metronome.
    session.Refuse("HostSession.GetMetronome");
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<metronome enabled="true" pattern="downBeat"/>)")));
    EXPECT_EQ(CallsTo(session, "HostSession.GetMetronome"), Calls{"HostSession.GetMetronome()"});
    EXPECT_TRUE(CallsTo(session, "HostMetronome.").empty());
    EXPECT_FALSE(session.metronome);
}

TEST(MetronomeReading, MetronomeTrackIsTheMetronomesOwnTrackWhateverItsId) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(
        <metronome enabled="true"><metronomeTrack id="99"><trackParameters><name>Klick</name></trackParameters></metronomeTrack></metronome>)")));
    // The id 99 must not lead to a lookup or a new entry among the session's tracks; the name has
    // to arrive on the track the metronome holds.
    EXPECT_TRUE(CallsTo(session, "HostSession.GetTrack").empty());
    EXPECT_TRUE(session.tracks.empty());
    ASSERT_TRUE(session.metronome && session.metronome->track);
    EXPECT_EQ(session.metronome->track->kind, sim::kMetronomeTrack);
    EXPECT_EQ(session.metronome->track->name, u"Klick");
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(MetronomeWriting, SettingsWithTheTrackAsMetronomeTrack) {
    sim::Session session;
    sim::Metronome& metronome = session.EnsureMetronome();
    metronome.enabled = true;
    metronome.soundSet = 9;
    // The beats 7 and -1 have no word and are left out, so six beats give four words. Each word is
    // followed by a space, which the reader accepts at the end.
    metronome.pattern = {1, 7, 2, -1, 3, 0};
    metronome.EnsureTrack().kind = sim::kMetronomeTrack;
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(test::Slice(*document, "<metronome ", ">"),
              R"(<metronome enabled="true" pattern="downBeat upBeat subdivision none " soundSet="tabla">)");
    EXPECT_NE(test::Slice(*document, "<metronome ", "</metronome>").find("<metronomeTrack "), std::string::npos);
}

// The settings are asked before the element is opened, the track only after:
// when the element cannot be opened, the track is not asked for.
TEST(MetronomeWriting, TheTrackIsAskedForAfterTheElementIsOpened) {
    sim::Session session;
    sim::Metronome& metronome = session.EnsureMetronome();
    metronome.pattern = {1, 2};
    metronome.EnsureTrack();
    test::Harness harness;
    EXPECT_EQ(harness.ExportCalls(session, {"HostMetronomeSource."}),
              (Calls{"HostMetronomeSource.IsEnabled()", "HostMetronomeSource.GetSoundSet()",
                     "HostMetronomeSource.GetPatternLength()", "HostMetronomeSource.GetPatternBeat(0)",
                     "HostMetronomeSource.GetPatternBeat(1)", "HostMetronomeSource.GetTrack()"}));
    // The first failing writer operation that lets the settings be asked is
    // the opening of `metronome`.
    const uint64_t operations = testing::WriterOperationCount();
    bool reached = false;
    // Fails the first writer operation, then the second and so on, one export each, until an
    // export gets as far as the last beat, GetPatternBeat(1). That is the failure at which the
    // track must not have been asked for.
    for (uint64_t position = 0; position < operations && !reached; ++position) {
        // Emptied each time so that the checks see the calls of this export only.
        session.journal.clear();
        testing::FailWriterOperation(position);
        EXPECT_FALSE(harness.Export(session));
        // Cleared straight after the export, so the failure does not carry over into later ones.
        testing::FailWriterOperation(std::nullopt);
        reached = !CallsTo(session, "HostMetronomeSource.GetPatternBeat(1)").empty();
        if (reached) {
            EXPECT_TRUE(CallsTo(session, "HostMetronomeSource.GetTrack").empty()) << position;
        }
    }
    // Without this the test would pass with nothing checked if no failure position let the
    // settings be asked.
    EXPECT_TRUE(reached);
    EXPECT_TRUE(session.Leaks().empty());
}

// The reader takes the metronome's track only as `metronomeTrack`, so that is
// what it is written as, whatever kind the host gives it.
TEST(MetronomeWriting, TheTrackIsAMetronomeTrackWhateverItsKind) {
    for (uint32_t kind : {0u, 1u, 2u, 3u, 7u}) {
        sim::Session session;
        session.EnsureMetronome().EnsureTrack().kind = kind;
        test::Harness harness;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        const std::string metronome = test::Slice(*document, "<metronome ", "</metronome>");
        EXPECT_NE(metronome.find("<metronomeTrack "), std::string::npos) << kind;
        // Looks for another track element after the closing tag. The closing tag itself does not
        // match, as its "Track" is followed by ">" and not by a space.
        EXPECT_EQ(metronome.find("Track ", metronome.find("</metronomeTrack>")), std::string::npos) << kind;
    }
}

TEST(MetronomeWriting, SoundSetWithoutANameIsLeftOutAndReadsAsSticks) {
    sim::Session session;
    sim::Metronome& metronome = session.EnsureMetronome();
    // Names exist for the codes 0 to 9 only. The round trip therefore changes 12 into 8 instead of
    // keeping it.
    metronome.soundSet = 12;
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // A metronome without a track holds its settings only.
    EXPECT_NE(document->find(R"(<metronome enabled="false" pattern=""/>)"), std::string::npos);

    sim::Session copy;
    ASSERT_TRUE(harness.Import(copy, *document));
    ASSERT_TRUE(copy.metronome);
    EXPECT_EQ(copy.metronome->soundSet, 8);
}

TEST(MetronomeWriting, SessionWithoutAMetronomeWritesNoElement) {
    sim::Session session;
    // The property puts an element after the metronome's place, so the slice shows that properties
    // directly follow clipGroups.
    session.EnsureProperties().Set(u"after", u"the metronome");
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(test::Slice(*document, "<clipGroups/>", "</session>"), R"(<clipGroups/>
    <properties>
      <property key="after">the metronome</property>
    </properties>
  </session>)");
    sim::Session copy;
    EXPECT_TRUE(harness.Import(copy, *document));
}

TEST(MetronomeRoundTrip, EveryFieldSurvivesExportAndImport) {
    sim::Session original;
    test::PrepareForRoundTrip(original);
    sim::Metronome& metronome = original.EnsureMetronome();
    metronome.enabled = true;
    // Only codes that have a name survive: 0 to 9 for the sound set and 0 to 3 for the beats.
    // Other values would make the dumps differ.
    metronome.soundSet = 4;
    metronome.pattern = {1, 2, 3, 2, 0};
    sim::Track& click = metronome.EnsureTrack();
    click.kind = sim::kMetronomeTrack;
    click.channelType = 1;
    // Holds characters XML has to escape and one, the drum, that takes two UTF-16 units.
    click.name = u"Klick 'Metronom' <1> & ⏱ 🥁";
    click.hue = 0.25;
    click.height = 40;
    click.visible = true;

    const test::RoundTrip trip = test::ExportImportExport(original);
    ASSERT_TRUE(trip.first);
    ASSERT_TRUE(trip.imported);
    EXPECT_EQ(trip.copyDump, original.Dump());
    EXPECT_EQ(trip.second, trip.first);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
}

}  // namespace
}  // namespace vspl

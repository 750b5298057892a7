/*
 * Checks how the session state section, with its selection, view, time format and mixing options,
 * is read into a simulated host and written back. The reading tests import a small document and
 * compare the calls in the session's journal. The writing tests set the session's fields and
 * compare the exported text, and the round trips join both directions. The play-head needs the
 * most care, because it is set once while the section is read and again when the session element
 * ends, and the document's version decides which stored position the second call uses.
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

std::string InSessionState(const std::string& body) { return test::InSession("<sessionState>" + body + "</sessionState>"); }

// The first argument is the host's format code. A time code format starts at 2 and is refined only
// when timeCodeNTSC is true: rate 60 gives 12, or 13 with drop frame, rate 30 gives 3 or 4, and
// rate 24 with drop frame gives 14. Numbers are accepted as well, so "4" without NTSC falls back
// to 2, and "13" with NTSC at rate 25 gives 3. Unknown numbers, wrong case and a leading space all
// end at code 0. The other attributes are passed on even where the format ignores them.
TEST(TimeFormatReading, NamesNumbersAndTheTimeCodeRefinement) {
    struct Case {
        const char* attributes;
        const char* call;
    };
    const Case cases[] = {
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="true" timeCodeFrameRate="60" timeCodeDropFrame="true")",
         "HostSession.SetTimeFormat(13, 60, true, true, 0)"},
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="true" timeCodeFrameRate="60")",
         "HostSession.SetTimeFormat(12, 60, true, false, 0)"},
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="false" timeCodeFrameRate="60" timeCodeDropFrame="true")",
         "HostSession.SetTimeFormat(2, 60, false, true, 0)"},
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="1" timeCodeFrameRate="24" timeCodeDropFrame="1")",
         "HostSession.SetTimeFormat(14, 24, true, true, 0)"},
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="true" timeCodeFrameRate="30")",
         "HostSession.SetTimeFormat(3, 30, true, false, 0)"},
        {R"(timeFormat="timeFormatTimeCode" timeCodeNTSC="true" timeCodeFrameRate="30" timeCodeDropFrame="true")",
         "HostSession.SetTimeFormat(4, 30, true, true, 0)"},
        {R"(timeFormat="4")", "HostSession.SetTimeFormat(2, 0, false, false, 0)"},
        {R"(timeFormat="13" timeCodeNTSC="true" timeCodeFrameRate="25")", "HostSession.SetTimeFormat(3, 25, true, false, 0)"},
        {R"(timeFormat="timeFormatDecimal" timeCodeNTSC="true" timeCodeFrameRate="60")",
         "HostSession.SetTimeFormat(0, 60, true, false, 0)"},
        {R"(timeFormat="timeFormatSamples")", "HostSession.SetTimeFormat(1, 0, false, false, 0)"},
        {R"(timeFormat="1")", "HostSession.SetTimeFormat(1, 0, false, false, 0)"},
        {R"(timeFormat="timeFormatBarsAndBeats" customFrameRate="25")", "HostSession.SetTimeFormat(6, 0, false, false, 25)"},
        {R"(timeFormat="6")", "HostSession.SetTimeFormat(6, 0, false, false, 0)"},
        {R"(timeFormat="5")", "HostSession.SetTimeFormat(0, 0, false, false, 0)"},
        {R"(timeFormat="TimeFormatSamples")", "HostSession.SetTimeFormat(0, 0, false, false, 0)"},
        {R"(timeFormat=" 1")", "HostSession.SetTimeFormat(0, 0, false, false, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, InSessionState("<timeFormatState " + std::string(c.attributes) + "/>")));
        // The whole list is compared, so a second call to set the format would fail the case as
        // well.
        EXPECT_EQ(CallsTo(session, "HostSession.SetTimeFormat"), Calls{c.call});
    }
}

// Unlike a send slot, which skips absent attributes, these elements make their calls with
// defaults. Most are zero or false, but linking to the default time settings is true and the pan
// power is -3.
TEST(SessionStateReading, ElementsWithoutAttributesPassTheDefaults) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<sessionState>
        <selectionState/><viewState/><timeFormatState/><mixingOptionState/>
      </sessionState>)")));
    const Calls calls = CallsTo(session, "HostSession.Set");
    // The offsets depend on the header that test::InSession produces: four setter calls come
    // before the section and one closing SetCurrentTime comes after it. A change in the number of
    // header calls shifts this slice.
    const Calls stateCalls(calls.begin() + 4, calls.end() - 1);  // without the header and the session's end
    EXPECT_EQ(stateCalls, (Calls{
                              "HostSession.SetCurrentTime(0)",
                              "HostSession.SetSmpteStart(0)",
                              "HostSession.SetSelection(0, 0)",
                              "HostSession.SetViewState(0, 0, 0, 0)",
                              "HostSession.SetTimeFormat(0, 0, false, false, 0)",
                              "HostSession.SetLinkToDefaultTimeSettings(true)",
                              "HostSession.SetTempo(0, 0, 0, 0)",
                              "HostSession.SetMixingOptions(false, -3)",
                          }));
}

// The selection duration 8589934592 is 2 to the power 33 and the view start 5000000000 is also
// beyond 32 bits, so a narrower type on the way would show. A decimal comma is accepted, as
// "123,5" arrives as 123.5, and the unknown attribute does no harm.
TEST(SessionStateReading, ValuesReachTheHostAtEachStart) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(
      <sessionState ctiPosition="480000" smpteStart="-86400" unknown="1">
        <selectionState selectionStart="96000" selectionDuration="8589934592"/>
        <viewState horizontalViewStart="5000000000" horizontalViewDuration="900000" trackControlsWidth="240"
                   verticalScrollOffset="-17"/>
        <timeFormatState linkToDefaultTimeSettings="false" beatsPerMinute="123,5" beatsPerBar="7" noteLength="8"
                         subdivisions="3"/>
        <mixingOptionState defaultPanModeLogarithmic="1" panPower="-4.5"/>
      </sessionState>)")));
    EXPECT_EQ(CallsTo(session, "HostSession.SetSmpteStart"), Calls{"HostSession.SetSmpteStart(-86400)"});
    EXPECT_EQ(CallsTo(session, "HostSession.SetSelection"), Calls{"HostSession.SetSelection(96000, 8589934592)"});
    EXPECT_EQ(CallsTo(session, "HostSession.SetViewState"),
              Calls{"HostSession.SetViewState(5000000000, 900000, 240, -17)"});
    EXPECT_EQ(CallsTo(session, "HostSession.SetLinkToDefaultTimeSettings"),
              Calls{"HostSession.SetLinkToDefaultTimeSettings(false)"});
    EXPECT_EQ(CallsTo(session, "HostSession.SetTempo"), Calls{"HostSession.SetTempo(123.5, 7, 8, 3)"});
    EXPECT_EQ(CallsTo(session, "HostSession.SetMixingOptions"), Calls{"HostSession.SetMixingOptions(true, -4.5)"});
}

// Documents of application version 4.0 kept the play-head in the selection
// start; the end of `session` sets the current time once more.
TEST(SessionStateReading, PlayHeadAtTheSessionEndFollowsTheApplicationVersion) {
    struct Case {
        const char* versionAttribute;
        int64_t currentTime;
    };
    // The version is compared as exact text, so "4.0.1" and "4.00" do not count as 4.0. A missing
    // attribute does, but an empty one does not.
    const Case cases[] = {
        {"", 200}, {R"(appVersion="4.0")", 200}, {R"(appVersion="4.0.1")", 100},
        {R"(appVersion="4.00")", 100}, {R"(appVersion="8.1")", 100}, {R"(appVersion="")", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.versionAttribute);
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, "<vmtx><session " + std::string(c.versionAttribute) + R"(>
            <sessionState ctiPosition="100"><selectionState selectionStart="200"/></sessionState>
          </session></vmtx>)"));
        const Calls calls = CallsTo(session, "HostSession.SetCurrentTime");
        // The first call comes from the section and carries ctiPosition whatever the version is.
        // The second comes at the session's end, and its value is the one left in currentTime.
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "HostSession.SetCurrentTime(100)");
        EXPECT_EQ(session.currentTime, c.currentTime);
    }
}

// One harness serves all three imports, so positions kept from the first could leak into the later
// ones. Without a version the end of the session would pick up a stale 200, and with version 8.1 a
// stale 100, so both must give 0.
TEST(SessionStateReading, StagedPositionsDoNotOutliveTheirImport) {
    test::Harness harness;
    sim::Session first;
    ASSERT_TRUE(harness.Import(first, test::InSession(R"(
        <sessionState ctiPosition="100"><selectionState selectionStart="200"/></sessionState>)")));
    sim::Session second;
    ASSERT_TRUE(harness.Import(second, "<vmtx><session/></vmtx>"));
    ASSERT_TRUE(harness.Import(second, R"(<vmtx><session appVersion="8.1"/></vmtx>)"));
    EXPECT_EQ(CallsTo(second, "HostSession.SetCurrentTime"),
              (Calls{"HostSession.SetCurrentTime(0)", "HostSession.SetCurrentTime(0)"}));
}

// Attributes are expected in alphabetical order whatever the order of the fields. Code 13 is
// written by the plain name timeFormatTimeCode, and the rate, NTSC and drop frame attributes
// beside it carry what a reader needs to get 13 back.
TEST(SessionStateWriting, SectionWithItsFourChildren) {
    sim::Session session;
    session.currentTime = 480000;
    session.smpteStart = -86400;
    session.selection = {96000, 8589934592};
    session.viewState = {5000000000, 900000, 240, -17};
    session.timeFormat = {13, 60, true, true, 25};
    session.linkToDefaultTimeSettings = true;
    session.tempo = {123.5, 7, 8, 3};
    session.mixingOptions = {true, -4.5};
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(test::Slice(*document, "<sessionState", "</sessionState>"),
              R"(<sessionState ctiPosition="480000" smpteStart="-86400">
      <selectionState selectionDuration="8589934592" selectionStart="96000"/>
      <viewState horizontalViewDuration="900000" horizontalViewStart="5000000000" trackControlsWidth="240" verticalScrollOffset="-17"/>
      <timeFormatState beatsPerBar="7" beatsPerMinute="123.5" customFrameRate="25" linkToDefaultTimeSettings="true" noteLength="8" subdivisions="3" timeCodeDropFrame="true" timeCodeFrameRate="60" timeCodeNTSC="true" timeFormat="timeFormatTimeCode"/>
      <mixingOptionState defaultPanModeLogarithmic="true" panPower="-4.5"/>
    </sessionState>)");
}

TEST(SessionStateWriting, TimeFormatCodes) {
    struct Case {
        int32_t code;
        const char* text;
    };
    // Six codes share the time code name. A code without a name is written as its number, which
    // the reader accepts as text but turns into code 0, as its "5" case shows.
    const Case cases[] = {
        {0, "timeFormatDecimal"},  {1, "timeFormatSamples"},  {2, "timeFormatTimeCode"},
        {3, "timeFormatTimeCode"}, {4, "timeFormatTimeCode"}, {12, "timeFormatTimeCode"},
        {13, "timeFormatTimeCode"}, {14, "timeFormatTimeCode"}, {6, "timeFormatBarsAndBeats"},
        {5, "5"},                  {-1, "-1"},                {15, "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sim::Session session;
        session.timeFormat.code = c.code;
        test::Harness harness;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        EXPECT_NE(document->find("timeFormat=\"" + std::string(c.text) + "\""), std::string::npos);
    }
}

TEST(SessionStateRoundTrip, EveryFieldSurvivesExportAndImport) {
    // The code must agree with the fields next to it, since reading derives it again: 13 with rate
    // 30 instead of 60 would come back as 4. The last entry keeps drop frame and a custom rate
    // that bars and beats do not need, to show that they survive too.
    for (const sim::TimeFormat& format : {sim::TimeFormat{13, 60, true, true, 25}, sim::TimeFormat{3, 30, true, false, -2},
                                          sim::TimeFormat{6, 0, false, true, 50}}) {
        SCOPED_TRACE(format.code);
        sim::Session original;
        test::PrepareForRoundTrip(original);
        original.currentTime = 480000;
        original.smpteStart = -86400;
        original.selection = {96000, 8589934592};
        original.viewState = {5000000000, 900000, 240, -17};
        original.timeFormat = format;
        original.linkToDefaultTimeSettings = true;
        // Unlike 123.5 in the tests above, 123.456 has no exact binary form, so the written digits
        // must be enough to restore it.
        original.tempo = {123.456, 7, 8, 3};
        original.mixingOptions = {true, -4.5};

        const test::RoundTrip trip = test::ExportImportExport(original);
        ASSERT_TRUE(trip.first);
        ASSERT_TRUE(trip.imported);
        EXPECT_EQ(trip.copyDump, original.Dump());
        EXPECT_EQ(trip.second, trip.first);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
    }
}

// The largest pan power and tempo a host can hold are written with sixteen
// digits, which must not round them past the largest finite double.
TEST(SessionStateRoundTrip, TheLargestDoublesReadBackFinite) {
    sim::Session session;
    test::Harness harness;
    // This value has seventeen significant digits. Rounded to sixteen it would become
    // 1.797693134862316e308, which is beyond the range of a double and would read back as
    // infinity.
    ASSERT_TRUE(harness.Import(session, InSessionState(R"(
        <timeFormatState beatsPerMinute="1.7976931348623157e308"/>
        <mixingOptionState panPower="-1.7976931348623157e308"/>)")));
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    sim::Session copy;
    ASSERT_TRUE(harness.Import(copy, *document, "copy.vmtx"));
    // A ratio is compared because an absolute tolerance means nothing at this size. Losing the
    // last digit changes it by less than 1e-15, while an infinite or zero copy fails the check.
    EXPECT_NEAR(copy.tempo.beatsPerMinute / session.tempo.beatsPerMinute, 1.0, 1e-15);
    EXPECT_NEAR(copy.mixingOptions.panPower / session.mixingOptions.panPower, 1.0, 1e-15);
}

}  // namespace
}  // namespace vspl

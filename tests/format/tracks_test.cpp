/*
 * Checks how the track part of a session document is read into a simulated host session and
 * written back out of one. Import tests feed XML to the harness and compare the host calls that
 * the session recorded, including their order and arguments. Export tests fill a session by hand
 * and look at the resulting text or at the questions the writer asked. Tests that loop over cases
 * share one harness but build a new session per case, so recorded calls don't mix. The last test
 * joins both directions: it exports a richly filled session, imports that file, exports again and
 * compares both the sessions and the files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/document.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using Calls = std::vector<std::string>;

// Wraps the body in a tracks element inside a session. Metronome cases call test::InSession
// directly, because the metronome element stands beside tracks, not inside it.
std::string InTracks(const std::string& body) { return test::InSession("<tracks>" + body + "</tracks>"); }

using test::Fragment;

// GoogleTest constructs a new fixture for each test, so the harness and session start fresh every
// time and nothing recorded by one test reaches the next.
class TracksTest : public ::testing::Test {
protected:
    bool Import(const std::string& document) { return harness.Import(session, document); }
    // The prefix decides which interface is seen: "HostTrack." with its dot leaves out the
    // "HostTrackSource." calls made by the writer, and "HostTrack.SetSolo" without a parenthesis
    // also matches SetSoloSafe.
    Calls CallsTo(const std::string& prefix) const { return test::CallsTo(session, prefix); }
    // A failed export becomes a plain text that contains no XML, so a search for an expected
    // element fails instead of dereferencing an empty optional. A test that looks just for the
    // absence of something also needs a positive check.
    std::string Export() { return harness.Export(session).value_or("export failed"); }

    test::Harness harness;
    sim::Session session;
};

TEST_F(TracksTest, TrackStartPassesItsAttributesInOrder) {
    struct Case {
        const char* element;
        Calls calls;
    };
    // The element name alone gives the kind: audioTrack is 1, busTrack 2, masterTrack 3. Without
    // attributes the flags come out false, except visible, which defaults to true.
    // SetPreRenderedFile is a ninth call made for a non-empty file name; an absent and an empty
    // attribute both leave eight calls, a count that later tests rely on.
    const Case cases[] = {
        {R"(<audioTrack/>)",
         {"HostTrack.SetIndex(0)", "HostTrack.SetKind(1)", "HostTrack.SetSelected(false)",
          "HostTrack.SetAutomationLaneOpen(false)", "HostTrack.SetVisible(true)", "HostTrack.SetPhaseInverted(false)",
          "HostTrack.SetPreRendered(false)", "HostTrack.SetSumToMono(false)"}},
        {R"(<busTrack id="2" index="4" select="true" automationLaneOpenState="true" visible="false"
                      phaseInverted="true" preRendered="true" sumtomono="true" preRenderedFile="mix.wav"/>)",
         {"HostTrack.SetIndex(4)", "HostTrack.SetKind(2)", "HostTrack.SetSelected(true)",
          "HostTrack.SetAutomationLaneOpen(true)", "HostTrack.SetVisible(false)", "HostTrack.SetPhaseInverted(true)",
          "HostTrack.SetPreRendered(true)", "HostTrack.SetSumToMono(true)", "HostTrack.SetPreRenderedFile(\"mix.wav\")"}},
        // Track booleans are strict: "1" is false, also for `visible`.
        {R"(<masterTrack id="2" select="1" automationLaneOpenState="1" visible="1" phaseInverted="1"
                         preRendered="1" sumtomono="1" preRenderedFile=""/>)",
         {"HostTrack.SetIndex(0)", "HostTrack.SetKind(3)", "HostTrack.SetSelected(false)",
          "HostTrack.SetAutomationLaneOpen(false)", "HostTrack.SetVisible(false)", "HostTrack.SetPhaseInverted(false)",
          "HostTrack.SetPreRendered(false)", "HostTrack.SetSumToMono(false)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        sim::Session target;
        // ASSERT_TRUE leaves the whole test on failure, so the remaining cases don't run;
        // SCOPED_TRACE puts the element into the message to show which case it was.
        ASSERT_TRUE(harness.Import(target, InTracks(c.element)));
        EXPECT_EQ(test::CallsTo(target, "HostTrack."), c.calls);
        EXPECT_TRUE(target.Leaks().empty());
    }
}

TEST_F(TracksTest, TrackWithoutIdAsksForTheLargestId) {
    ASSERT_TRUE(Import(InTracks("<audioTrack/>")));
    // 4294967295 is the largest 32-bit unsigned value. A missing id is therefore passed on as a
    // request to the host and doesn't make the import fail.
    EXPECT_EQ(CallsTo("HostSession.GetTrack"), Calls{"HostSession.GetTrack(4294967295)"});
}

TEST_F(TracksTest, MetronomeTrackIsTheMetronomesOwnWhateverItsId) {
    // The id of 9 must have no effect: the track is fetched through the metronome without an
    // argument, and the session's own track list stays empty. The other attributes still apply, so
    // index 2 arrives, and the kind is 4.
    ASSERT_TRUE(Import(test::InSession(R"(<metronome><metronomeTrack id="9" index="2"/></metronome>)")));
    EXPECT_TRUE(CallsTo("HostSession.GetTrack").empty());
    EXPECT_EQ(CallsTo("HostMetronome.GetTrack"), Calls{"HostMetronome.GetTrack()"});
    // Both pointers are checked with ASSERT because the following lines dereference them; EXPECT
    // would carry on and crash on a null one.
    ASSERT_TRUE(session.metronome && session.metronome->track);
    EXPECT_EQ(session.metronome->track->kind, 4u);
    EXPECT_EQ(session.metronome->track->index, 2u);
    EXPECT_TRUE(session.tracks.empty());
}

TEST_F(TracksTest, MetronomeTrackInsideTracksIsSkipped) {
    // The import still succeeds. The element is passed over without any track setter, and it
    // doesn't reach the metronome by this route either.
    ASSERT_TRUE(Import(InTracks(R"(<metronomeTrack id="9"/>)")));
    EXPECT_TRUE(CallsTo("HostTrack.").empty());
    EXPECT_TRUE(CallsTo("HostSession.GetMetronome").empty());
}

TEST_F(TracksTest, RefusedTrackEndsTheImportWithInvalidTrackId) {
    struct Case {
        const char* refused;
        const char* document;
    };
    // In these documents an audio track with id 4 follows the refused step, so a request for track
    // 4 would prove that reading went on. The metronome cases cover both stages: getting the
    // metronome, then getting its track.
    const Case cases[] = {
        {"HostSession.GetTrack", R"(<tracks><audioTrack id="2"/><busTrack id="3"/><audioTrack id="4"/></tracks>)"},
        {"HostSession.GetMetronome", R"(<metronome><metronomeTrack/></metronome><tracks><audioTrack id="4"/></tracks>)"},
        {"HostMetronome.GetTrack", R"(<metronome><metronomeTrack/></metronome><tracks><audioTrack id="4"/></tracks>)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        sim::Session target;
        // GetTrack is refused for the argument 3 alone, so track 2 is still handed out before the
        // failure. The two metronome cases name no argument and are refused as a whole.
        if (std::string(c.refused) == "HostSession.GetTrack") {
            target.Refuse(c.refused, 3);
        } else {
            target.Refuse(c.refused);
        }
        EXPECT_FALSE(harness.Import(target, test::InSession(c.document)));
        // Nothing after the refused track was read.
        EXPECT_TRUE(test::CallsTo(target, "HostSession.GetTrack(4)").empty());
        // An aborted import has to give back the references it already held, such as that of track
        // 2 in the first case.
        EXPECT_TRUE(target.Leaks().empty());
    }
    // What came before the refused track stays applied.
    sim::Session target;
    target.Refuse("HostSession.GetTrack", 3);
    // There is no rollback: track 2 keeps its index of 7 although the import as a whole reports
    // failure. Callers can't take a false result to mean an untouched session.
    EXPECT_FALSE(harness.Import(target, InTracks(R"(<audioTrack id="2" index="7"/><busTrack id="3"/>)")));
    ASSERT_NE(target.FindTrack(2), nullptr);
    EXPECT_EQ(target.FindTrack(2)->index, 7u);
}

TEST_F(TracksTest, TrackParametersApplyAtTheirEnd) {
    struct Case {
        const char* body;
        Calls calls;
    };
    // SetName comes first although the name is a child element, which is possible because the
    // setters wait until the element closes. An absent element causes no calls, while an empty one
    // sends the defaults, with -1 for the hue. The hue accepts a decimal comma, so "0,25" becomes
    // 0.25. White space around the name is trimmed, but the space inside "Lead Vocal" stays.
    const Case cases[] = {
        {"", {}},
        {"<trackParameters/>",
         {"HostTrack.SetName(\"\")", "HostTrack.SetHeight(0)", "HostTrack.SetHue(-1)", "HostTrack.SetMinimized(false)"}},
        {R"(<trackParameters trackHeight="80" trackHue="0,25" trackMinimized="true"><name>
               Lead Vocal 	</name></trackParameters>)",
         {"HostTrack.SetName(\"Lead Vocal\")", "HostTrack.SetHeight(80)", "HostTrack.SetHue(0.25)",
          "HostTrack.SetMinimized(true)"}},
        {R"(<trackParameters trackMinimized="1"><name>  </name></trackParameters>)",
         {"HostTrack.SetName(\"\")", "HostTrack.SetHeight(0)", "HostTrack.SetHue(-1)", "HostTrack.SetMinimized(false)"}},
        // A second element keeps what the first gave for its absent attributes.
        {R"(<trackParameters trackHeight="80" trackHue="0.5"><name>A</name></trackParameters>
            <trackParameters trackMinimized="true"/>)",
         {"HostTrack.SetName(\"A\")", "HostTrack.SetHeight(80)", "HostTrack.SetHue(0.5)",
          "HostTrack.SetMinimized(false)", "HostTrack.SetName(\"A\")", "HostTrack.SetHeight(80)",
          "HostTrack.SetHue(0.5)", "HostTrack.SetMinimized(true)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InTracks(std::string("<audioTrack id=\"1\">") + c.body + "</audioTrack>")));
        Calls calls = test::CallsTo(target, "HostTrack.");
        // Eight calls, from SetIndex to SetSumToMono, belong to the track start. The number holds
        // because these tracks name no pre-rendered file, which would add a ninth call and shift
        // the comparison.
        calls.erase(calls.begin(), calls.begin() + 8);  // the track start's own calls
        EXPECT_EQ(calls, c.calls);
    }
}

TEST_F(TracksTest, TrackAudioParametersApplyAtTheirEnd) {
    // Here "1" counts as true for solo, unlike the booleans on the track element itself, while
    // "yes" and "TRUE" are false. The volume and mute attributes lead to no call.
    ASSERT_TRUE(Import(InTracks(R"(<busTrack id="1"><trackAudioParameters audioChannelType="fivePointOne"
        solo="1" recordArmed="true" monitoring="yes" soloSafe="TRUE" automationMode="3" volume="0.5" mute="true"/>
        </busTrack>)")));
    Calls calls = CallsTo("HostTrack.");
    calls.erase(calls.begin(), calls.begin() + 8);
    // With no output or input child elements, the three routing ids are still sent, each as -1.
    // The list fixes the order in which the setters follow one another.
    const Calls expected{"HostTrack.SetChannelType(6)", "HostTrack.SetSolo(true)", "HostTrack.SetRecordArmed(true)",
                         "HostTrack.SetMonitoring(false)", "HostTrack.SetSoloSafe(false)",
                         "HostTrack.SetOutputTrackID(-1)", "HostTrack.SetInputID(-1)",
                         "HostTrack.SetHardwareOutputID(-1)", "HostTrack.SetAutomationMode(3)"};
    EXPECT_EQ(calls, expected);
}

TEST_F(TracksTest, ChannelTypeNamesAreExact) {
    // Matching is case-sensitive and takes words, not numbers: "Stereo" and "2" both end as 0, the
    // same as an empty value. The loop also checks that a missing automation mode becomes 1.
    const std::pair<const char*, uint32_t> cases[] = {
        {"stereo", 2}, {"mono", 1}, {"fivePointOne", 6}, {"Stereo", 0}, {"2", 0}, {"", 0}};
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InTracks(std::string(R"(<audioTrack id="1"><trackAudioParameters audioChannelType=")") +
                                                    name + R"("/></audioTrack>)")));
        EXPECT_EQ(target.FindTrack(1)->channelType, code);
        EXPECT_EQ(target.FindTrack(1)->automationMode, 1);
    }
    // An unknown word leaves what an earlier element of the same track gave.
    for (const char* name : {"Stereo", "2", ""}) {
        SCOPED_TRACE(name);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InTracks(std::string(R"(<audioTrack id="1"><trackAudioParameters audioChannelType="mono"/>
            <trackAudioParameters audioChannelType=")") + name + R"("/></audioTrack>)")));
        // The setter runs once per element, so two calls are expected. The second repeats 1, the
        // value of "mono", because the unknown word didn't replace it.
        EXPECT_EQ(test::CallsTo(target, "HostTrack.SetChannelType"),
                  (Calls{"HostTrack.SetChannelType(1)", "HostTrack.SetChannelType(1)"}));
    }
}

TEST_F(TracksTest, TrackWithoutAudioParametersGetsNoneOfTheirSetters) {
    // The trackParameters element is there to show that its end doesn't trigger the audio setters
    // as well. Without a trackAudioParameters element the host keeps its own values and gets no
    // defaults.
    ASSERT_TRUE(Import(InTracks(R"(<audioTrack id="1"><trackParameters/></audioTrack>)")));
    for (const char* setter : {"SetChannelType", "SetSolo", "SetOutputTrackID", "SetInputID", "SetHardwareOutputID",
                               "SetAutomationMode"}) {
        EXPECT_TRUE(CallsTo(std::string("HostTrack.") + setter).empty()) << setter;
    }
}

TEST_F(TracksTest, MixerComponentsAreSelectedByTheirId) {
    // Selection goes by id, not by name or position. The unknown "clipGain" and the component
    // without an id are skipped together with their content: the sole parameter in this document
    // sits inside "clipGain", so any SetParameterValue call would come from a skipped component.
    ASSERT_TRUE(Import(InTracks(R"(<audioTrack id="1"><trackAudioParameters>
        <component id="trackFader" name="Fader"/>
        <component id="trackMute" name="Mute"/>
        <component id="trackPan" name="Pan"/>
        <component id="trackEQ" name="EQ"/>
        <component id="clipGain" name="Nothing"><parameter index="0" parameterValue="1"/></component>
        <component name="Nothing"/>
        </trackAudioParameters></audioTrack>)")));
    const sim::Track& track = *session.FindTrack(1);
    ASSERT_TRUE(track.fader && track.mute && track.pan && track.eq);
    EXPECT_EQ(track.fader->name, u"Fader");
    EXPECT_EQ(track.mute->name, u"Mute");
    EXPECT_EQ(track.pan->name, u"Pan");
    EXPECT_EQ(track.eq->name, u"EQ");
    EXPECT_TRUE(CallsTo("HostComponent.SetName(\"Nothing\")").empty());
    EXPECT_TRUE(CallsTo("HostComponent.SetParameterValue").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

// The equaliser without `powered` takes its power from its highest parameter.
TEST_F(TracksTest, EqualiserPowerFollowsItsHighestParameter) {
    // An empty powerCalls list means that SetPowered isn't called at all, which differs from a
    // call with false.
    struct Case {
        const char* component;
        Calls powerCalls;
    };
    // "Highest" means the largest index, not the last in the document or the largest value. In the
    // first case index 3 holds 0.25, giving false although index 0 holds 1; in the second, index 3
    // holds 0.5 and gives true although it is listed first. An explicit attribute wins even when
    // it reads as false, as "1" does here. With no parameters, or on another component, nothing is
    // derived.
    const Case cases[] = {
        {R"(<component id="trackEQ"><parameter index="0" parameterValue="1"/><parameter index="3" parameterValue="0.25"/></component>)",
         {"HostComponent.SetPowered(false)"}},
        {R"(<component id="trackEQ"><parameter index="3" parameterValue="0.5"/><parameter index="0" parameterValue="0.1"/></component>)",
         {"HostComponent.SetPowered(true)"}},
        {R"(<component id="trackEQ" powered="true"><parameter index="0" parameterValue="1"/><parameter index="3" parameterValue="0.25"/></component>)",
         {"HostComponent.SetPowered(true)"}},
        {R"(<component id="trackEQ" powered="1"><parameter index="3" parameterValue="1"/></component>)",
         {"HostComponent.SetPowered(false)"}},
        {R"(<component id="trackEQ"/>)", {}},
        {R"(<component id="trackFader"><parameter index="0" parameterValue="1"/></component>)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        sim::Session target;
        ASSERT_TRUE(harness.Import(target, InTracks(std::string(R"(<audioTrack id="1"><trackAudioParameters>)") +
                                                    c.component + "</trackAudioParameters></audioTrack>")));
        EXPECT_EQ(test::CallsTo(target, "HostComponent.SetPowered"), c.powerCalls);
    }
}

// A later component does not inherit the equaliser's rule or its values.
TEST_F(TracksTest, DerivedPowerEndsWithTheEqualiser) {
    // The pan component has neither a powered attribute nor parameters. A second SetPowered call
    // could therefore come just from state left over from the equaliser.
    ASSERT_TRUE(Import(InTracks(R"(<audioTrack id="1"><trackAudioParameters>
        <component id="trackEQ"><parameter index="0" parameterValue="1"/></component>
        <component id="trackPan"/>
        </trackAudioParameters></audioTrack>)")));
    EXPECT_EQ(CallsTo("HostComponent.SetPowered"), Calls{"HostComponent.SetPowered(true)"});
}

TEST_F(TracksTest, TrackIsWrittenWithItsAttributes) {
    // The plain track shows which attributes are written even at their defaults: lane state, id,
    // index, select and visible. A hidden track needs visible="false" in the text, because the
    // reader takes an absent attribute as true. The phase, pre-render and sum-to-mono attributes
    // appear when they are set.
    sim::Track& plain = session.AddTrack(3);
    plain.kind = 1;
    sim::Track& full = session.AddTrack(4);
    full.kind = 2;
    full.index = 6;
    full.selected = true;
    full.automationLaneOpen = true;
    full.visible = true;
    full.phaseInverted = true;
    full.preRendered = true;
    full.sumToMono = true;
    full.preRenderedFile = u"bounce.wav";
    // Attributes come out in alphabetical order, not in the order in which the writer asks for
    // them, so the expected strings must be kept in that order.
    const std::string document = Export();
    EXPECT_NE(document.find(R"(<audioTrack automationLaneOpenState="false" id="3" index="0" select="false" visible="false">)"),
              std::string::npos);
    EXPECT_NE(document.find(R"(<busTrack automationLaneOpenState="true" id="4" index="6" phaseInverted="true" )"
                            R"(preRendered="true" preRenderedFile="bounce.wav" select="true" sumtomono="true" visible="true">)"),
              std::string::npos);
}

// The track writer asks its attributes first, then each child's values just
// before it writes that child: a host may compute its answers lazily.
TEST_F(TracksTest, TrackWriterAsksTheTrackInItsOrder) {
    // These questions are the same for each kind tested, up to the count of edit parameters. What
    // follows depends on that count and on the kind, so it is kept per case.
    const Calls start = {
        "HostTrackSource.GetID()", "HostTrackSource.GetIndex()", "HostTrackSource.GetKind()",
        "HostTrackSource.IsSelected()", "HostTrackSource.IsAutomationLaneOpen()", "HostTrackSource.IsVisible()",
        "HostTrackSource.IsPhaseInverted()", "HostTrackSource.IsPreRendered()", "HostTrackSource.IsSumToMono()",
        "HostTrackSource.GetPreRenderedFile()", "HostTrackSource.GetHeight()", "HostTrackSource.GetHue()",
        "HostTrackSource.IsMinimized()", "HostTrackSource.GetName()", "HostTrackSource.GetChannelType()",
        "HostTrackSource.IsSolo()", "HostTrackSource.IsRecordArmed()", "HostTrackSource.IsMonitoring()",
        "HostTrackSource.IsSoloSafe()", "HostTrackSource.GetOutputTrackID()", "HostTrackSource.GetInputID()",
        "HostTrackSource.GetHardwareOutputID()", "HostTrackSource.GetAutomationMode()",
        "HostTrackSource.GetFaderComponent()", "HostTrackSource.GetMuteComponent()",
        "HostTrackSource.GetPanComponent()", "HostTrackSource.GetEQComponent()", "HostTrackSource.GetEffectsRack()",
        "HostTrackSource.GetEditParameterCount()"};
    struct Case {
        uint32_t kind;
        std::vector<sim::EditParameter> editParameters;
        Calls rest;  // after the edit parameter count
    };
    // The first track has no edit parameters, so the send list follows the count at once, and then
    // the clip count. The second has two, asked for by index 0 and 1 before the send list.
    const Case cases[] = {
        {1, {}, {"HostTrackSource.GetSendList()", "HostTrackSource.GetClipCount()"}},
        // A master track's clips are not asked for.
        {3,
         {{0xFFFFFFFF, 1}, {2, 3}},
         {"HostTrackSource.GetEditParameter(0)", "HostTrackSource.GetEditParameter(1)",
          "HostTrackSource.GetSendList()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        sim::Session source;
        sim::Track& track = source.AddTrack(5);
        track.kind = c.kind;
        track.editParameters = c.editParameters;
        Calls expected = start;
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        EXPECT_EQ(harness.ExportCalls(source, {"HostTrackSource."}), expected);
    }
    // A pre-rendered file is asked for its length before its text is copied.
    sim::Session source;
    source.AddTrack(5).preRenderedFile = u"bounce.wav";
    // Two prefixes are recorded together so that their calls keep their relative order. Other
    // strings may add HostString calls of their own, which is why the check starts at
    // GetPreRenderedFile instead of at the front.
    const Calls calls = harness.ExportCalls(source, {"HostTrackSource.GetPreRenderedFile", "HostString."});
    const auto file = std::find(calls.begin(), calls.end(), "HostTrackSource.GetPreRenderedFile()");
    // If the call isn't found, the distance is 0 and the test stops here, before the next line
    // would build a range past the end.
    ASSERT_GE(std::distance(file, calls.end()), 3);
    EXPECT_EQ(Calls(file, file + 3), (Calls{"HostTrackSource.GetPreRenderedFile()", "HostString.GetLength()",
                                "HostString.GetChars()"}));
}

TEST_F(TracksTest, ElementNameFollowsTheKind) {
    // Kinds 0 and 7 have no element of their own and fall back to audioTrack. The space after each
    // name keeps a longer element name from matching.
    const std::pair<uint32_t, const char*> cases[] = {
        {1, "<audioTrack "}, {2, "<busTrack "}, {3, "<masterTrack "}, {4, "<metronomeTrack "}, {0, "<audioTrack "}, {7, "<audioTrack "}};
    for (const auto& [kind, element] : cases) {
        SCOPED_TRACE(kind);
        sim::Session source;
        source.AddTrack(5).kind = kind;
        const std::string document = harness.Export(source).value_or("");
        EXPECT_NE(document.find(element), std::string::npos);
    }
    // Kind 7 comes back as an audio track.
    sim::Session source;
    source.AddTrack(5).kind = 7;
    ASSERT_TRUE(harness.Export(source));
    // Importing the exported file shows that the fallback isn't reversible: the 7 isn't stored
    // anywhere the reader would find it, and the kind returns as 1.
    ASSERT_TRUE(harness.ImportFile(session, harness.folder.Path("export.vmtx")));
    EXPECT_EQ(session.FindTrack(5)->kind, 1u);
}

TEST_F(TracksTest, TrackParametersAndAudioParametersAreWritten) {
    sim::Track& track = session.AddTrack(3);
    track.kind = 1;
    track.height = -12;
    track.hue = 0.125;
    track.minimized = true;
    track.name = u"Bass & Drums";
    track.channelType = 6;
    track.solo = true;
    track.soloSafe = true;
    track.automationMode = -2;
    // Just the fader and the equaliser are created, so no mute or pan component may appear in the
    // text. The equaliser gets no name, and its name attribute is then left out, whereas powered
    // is written even when false.
    track.EnsureFader().name = u"Fader";
    track.EnsureEQ().powered = true;
    const std::string document = Export();
    // The expected text carries no indentation although the document itself is indented, so
    // Fragment compares content and line breaks alone. Negative height and automation mode keep
    // their sign, the ampersand is escaped, and unset routing is written as -1.
    EXPECT_EQ(Fragment(document, "<trackParameters", "</trackAudioParameters>"), R"(<trackParameters trackHeight="-12" trackHue="0.125" trackMinimized="true">
<name>Bass &amp; Drums</name>
</trackParameters>
<trackAudioParameters audioChannelType="fivePointOne" automationMode="-2" monitoring="false" recordArmed="false" solo="true" soloSafe="true">
<trackOutput outputID="-1" type="hardwareOutput"/>
<trackInput inputID="-1"/>
<component id="trackFader" name="Fader" powered="false"/>
<component id="trackEQ" powered="true"/>
</trackAudioParameters>
)");
}

TEST_F(TracksTest, ChannelTypesOutsideTheThreeNamesAreWrittenAsStereo) {
    // Codes 0 and 4 lose their value on export: both are written as "stereo", which the reader
    // turns into 2.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "stereo"}, {1, "mono"}, {2, "stereo"}, {4, "stereo"}, {6, "fivePointOne"}};
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        sim::Session source;
        source.AddTrack(5).channelType = code;
        const std::string document = harness.Export(source).value_or("");
        // The following attribute name is part of the search, which ties the match to an element
        // where automationMode comes directly after the channel type.
        EXPECT_NE(document.find(std::string("audioChannelType=\"") + name + "\" automationMode"), std::string::npos);
    }
}

TEST_F(TracksTest, EmptyNameIsAnEmptyElement) {
    session.AddTrack(3).name = u"";
    // An empty name isn't omitted but written as an element without content. This search runs on
    // the raw document, so the ten spaces of indentation count; a change in nesting depth or
    // indent width breaks it.
    EXPECT_NE(Export().find("<trackParameters trackHeight=\"0\" trackHue=\"0\" trackMinimized=\"false\">\n"
                            "          <name/>\n"),
              std::string::npos);
}

TEST_F(TracksTest, MasterTrackClipsAreNotWrittenButItsSendListIs) {
    sim::Track& master = session.AddTrack(3);
    master.kind = 3;
    master.AddClip(8);
    // The clip ids 8 and 9 differ from the track ids 3 and 4, so a search for an id finds the clip
    // and not a track.
    master.EnsureSendList().AddSlot().slotIndex = 1;
    sim::Track& audio = session.AddTrack(4);
    audio.kind = 1;
    audio.AddClip(9);
    const std::string document = Export();
    EXPECT_EQ(document.find("id=\"8\""), std::string::npos);
    EXPECT_NE(document.find("id=\"9\""), std::string::npos);
    EXPECT_NE(Fragment(document, "<masterTrack", "</masterTrack>").find("<sendSlot "), std::string::npos);

    // The reader skips a master track's send list.
    sim::Session copy;
    // Writing and reading aren't symmetrical for a master track: the send list is in the file, yet
    // the copy ends up without one.
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    EXPECT_TRUE(test::CallsTo(copy, "HostTrack.GetSendList").empty());
    EXPECT_EQ(copy.FindTrack(3)->sendList, nullptr);
}

TEST_F(TracksTest, TracksSectionWritesVideoTracksFirstAndPassesOverNullTracks) {
    session.AddTrack(3);
    session.AddTrack(4);
    session.AddVideoTrack(5);
    // The argument here is a position, not an id: 0 is the first track added, with id 3. The
    // writer gets null for it and must go on to the track with id 4 instead of failing.
    session.Refuse("HostSessionSource.GetTrack", 0);
    const std::string tracks = Fragment(Export(), "<tracks>", "</tracks>");
    const size_t video = tracks.find("<videoTrack ");
    // The check for npos has to come first; the comparison of positions means nothing if the video
    // track wasn't found.
    ASSERT_NE(video, std::string::npos);
    EXPECT_LT(video, tracks.find("<audioTrack "));
    EXPECT_EQ(tracks.find("id=\"3\""), std::string::npos);
    EXPECT_NE(tracks.find("id=\"4\""), std::string::npos);
}

TEST_F(TracksTest, ExportTakesBackEveryReference) {
    // The rack, send list, slots, send component and fader are each an object the writer has to
    // fetch and release, so a forgotten release at any of these levels shows up as a leak.
    sim::Track& track = session.AddTrack(3);
    track.EnsureEffectsRack().AddSlot();
    track.EnsureSendList().AddSlot().EnsureSendComponent();
    track.EnsureFader();
    ASSERT_NE(Export(), "export failed");
    EXPECT_TRUE(session.Leaks().empty());
}

// A session with every value of the track areas set away from its default.
void BuildRichSession(sim::Session& session) {
    session.name = u"Round trip";
    session.sampleRate = 44100;
    session.channelType = 2;
    session.bitDepth = 24;
    session.inputDevice = u"Interface In";
    session.outputDevice = u"Interface Out";
    session.inputPorts = {{1, u"In 1"}, {2, u"In 2"}};
    session.outputPorts = {{3, u"Out 1"}};

    // Derives the id and guid from the name, so "Fader" gives "id-Fader" and "{guid-Fader}", which
    // tells components apart if two get swapped. Parameters 0 and 2 leave a gap at 1, so indices
    // must survive as written. The fractions are exact in binary, 9000000000 needs more than 32
    // bits, and the negative values test the sign.
    const auto fillComponent = [](sim::Component& component, const std::u16string& name, bool powered) {
        component.componentId = u"id-" + name;
        component.name = name;
        component.componentGuid = u"{guid-" + name + u"}";
        component.parameters[0] = {0.25f, u"Gain", true};
        component.parameters[2] = {0.75f, u"", false};
        sim::ParameterKeyframes& keyframes = component.EnsureKeyframes(2);
        keyframes.enableSplines = true;
        keyframes.keyframes = {{0.5f, 9000000000, true, true}, {0.125f, -48000, false, false}};
        component.editorVisible = true;
        component.editorRect = {10, -20, 300, 200};
        component.powered = powered;
    };

    sim::Track& audio = session.AddTrack(11);
    audio.index = 2;
    audio.kind = 1;
    audio.selected = true;
    audio.hue = 0.375;
    audio.minimized = true;
    audio.name = u"Lead";
    audio.height = 120;
    // Channel types in this session are limited to 1, 2 and 6, and track kinds to 1 through 4.
    // Other values are replaced on export and would make the copy differ.
    audio.channelType = 1;
    audio.solo = true;
    audio.recordArmed = true;
    audio.monitoring = true;
    audio.soloSafe = true;
    // Points to the bus track with id 12, which is added further down, so the reference is to a
    // track that comes later in the list.
    audio.outputTrackId = 12;
    audio.inputId = 3;
    audio.phaseInverted = true;
    audio.preRendered = true;
    audio.sumToMono = true;
    audio.preRenderedFile = u"lead-render.wav";
    audio.automationLaneOpen = true;
    audio.automationMode = 4;
    audio.visible = true;
    fillComponent(audio.EnsureFader(), u"Fader", true);
    fillComponent(audio.EnsureMute(), u"Mute", true);
    fillComponent(audio.EnsurePan(), u"Pan", true);
    fillComponent(audio.EnsureEQ(), u"EQ", true);
    audio.editParameters = {{1, 2}, {5, 0}};

    sim::EffectsRack& rack = audio.EnsureEffectsRack();
    rack.preFader = true;
    fillComponent(rack.EnsureMix(), u"Mix", true);
    fillComponent(rack.EnsureInput(), u"Input", true);
    fillComponent(rack.EnsureOutput(), u"Output", true);
    sim::RackSlot& slot = rack.AddSlot();
    // The slots use 4 and 9 instead of 0 and 1, so an index recomputed from the position would be
    // noticed.
    slot.slotIndex = 4;
    slot.bypassed = true;
    slot.sideChainChannels = 2;
    // A slot component's power travels as its slot's, so it keeps its default.
    fillComponent(slot.component, u"Reverb", false);
    // Includes a zero byte, bytes above 0x7F and the characters that end a CDATA section in XML.
    // The chunk must come back byte for byte, whatever form it takes in the text.
    slot.component.presetChunk = {0, 1, 0x7F, 0x80, 0xFF, '<', ']', ']', '>'};
    slot.inputChannels = {{0, 1}, {1, 0}};
    slot.outputChannels = {{0, 0}, {1, -1}};
    sim::RackSlot& secondSlot = rack.AddSlot();
    secondSlot.slotIndex = 9;
    fillComponent(secondSlot.component, u"", false);

    sim::SendList& sends = audio.EnsureSendList();
    sim::SendSlot& send = sends.AddSlot();
    send.slotIndex = 1;
    send.outputId = 7;
    send.preFader = true;
    send.destComponentIndex = 2;
    fillComponent(send.EnsureSendComponent(), u"Send", true);
    fillComponent(send.EnsurePanComponent(), u"SendPan", true);
    // This slot has neither a send nor a pan component, so their absence has to survive the round
    // trip too; the negative output id checks the sign.
    sim::SendSlot& secondSend = sends.AddSlot();
    secondSend.slotIndex = 2;
    secondSend.outputId = -5;
    secondSend.destComponentIndex = 0;

    // A clip carries a rack, envelopes and edit parameters of its own.
    sim::Clip& clip = audio.AddClip(21);
    clip.fileId = 1;
    clip.sourceDuration = 48000;
    clip.startPoint = 96000;
    clip.name = u"Take 1";
    clip.autoCrossfade = true;
    clip.crossFadeHeadClipId = -1;
    clip.crossFadeTailClipId = -1;
    clip.editParameters = {{3, 1}};
    sim::EffectsRack& clipRack = clip.EnsureEffectsRack();
    clipRack.preFader = true;
    fillComponent(clipRack.EnsureMix(), u"ClipMix", true);
    fillComponent(clipRack.AddSlot().component, u"ClipSlot", false);
    fillComponent(clip.EnsureGain(), u"Gain", true);

    sim::Track& bus = session.AddTrack(12);
    bus.kind = 2;
    bus.name = u"Bus";
    bus.channelType = 2;
    bus.hardwareOutputId = 2;
    bus.visible = true;
    // A rack with nothing in it still differs from no rack at all, and the copy has to keep that
    // difference.
    bus.EnsureEffectsRack();

    // The master gets no clips and no send list: the writer drops the first and the reader skips
    // the second, so either would make the two sessions unequal.
    sim::Track& master = session.AddTrack(13);
    master.kind = 3;
    master.name = u"Master";
    master.channelType = 6;
    master.editParameters = {{0, 7}};

    sim::Metronome& metronome = session.EnsureMetronome();
    metronome.enabled = true;
    metronome.soundSet = 3;
    metronome.pattern = {1, 2, 3};
    sim::Track& click = metronome.EnsureTrack();
    // Set by hand to 4 because that is the kind an imported metronome track has; another value
    // would differ in the copy.
    click.kind = 4;
    click.name = u"Click";
    click.hue = 0.5;
    click.channelType = 2;
    click.solo = true;
    click.hardwareOutputId = 1;
    fillComponent(click.EnsureFader(), u"ClickFader", true);
    click.editParameters = {{2, 3}};
    // Unlike on a master track, a send list on the metronome's track is expected to return from
    // the file.
    click.EnsureSendList().AddSlot().slotIndex = 6;

    session.EnsureProperties();
}

TEST(TracksRoundTrip, ExportImportExportKeepsValuesAndBytes) {
    test::Harness harness;
    sim::Session original;
    BuildRichSession(original);
    // The two exports use different file names, so the second doesn't overwrite the file that the
    // copy is read from.
    const std::optional<std::string> first = harness.Export(original, "first.vmtx");
    ASSERT_TRUE(first);

    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("first.vmtx")));
    const std::optional<std::string> second = harness.Export(copy, "second.vmtx");
    ASSERT_TRUE(second);

    // The format description is set on import only.
    original.formatDescription = copy.formatDescription;
    // Both comparisons are needed. A value the writer drops would leave the two files identical,
    // and just the dumps of the sessions would differ; the byte comparison adds that the writer's
    // formatting and order are stable.
    EXPECT_EQ(original.Dump(), copy.Dump());
    EXPECT_EQ(*first, *second);
    EXPECT_TRUE(original.Leaks().empty());
    EXPECT_TRUE(copy.Leaks().empty());
}

}  // namespace
}  // namespace vspl

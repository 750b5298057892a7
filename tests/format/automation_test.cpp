/*
 * Tests how keyframe lists and edit parameters pass between the XML document and the simulated
 * host. Reading tests wrap a fragment in a session document, import it and compare the recorded
 * host calls or the fields they left behind. Writing tests fill a session by hand, export it and
 * search the text. GoogleTest builds the fixture anew for each test, so the shared harness and
 * session start fresh, while tests that import several times use a separate session for each
 * import to keep the recorded calls apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using Calls = std::vector<std::string>;

// `body` as the content of parameter 2 of the track's fader.
std::string InParameter(const std::string& body) {
    // The track id 1 and parameter index 2 are fixed here, and the tests look them up again
    // through FindTrack(1) and keyframes.at(2).
    return test::InSession(R"(<tracks><audioTrack id="1"><trackAudioParameters><component id="trackFader">)"
                           R"(<parameter index="2" parameterValue="0.5">)" +
                           body + "</parameter></component></trackAudioParameters></audioTrack></tracks>");
}

class AutomationTest : public ::testing::Test {
protected:
    // Returns just the calls made on keyframe lists, in the order they were made. The checks use
    // EXPECT because ASSERT needs a function that returns void.
    Calls KeyframeCalls(const std::string& body) {
        sim::Session target;
        EXPECT_TRUE(harness.Import(target, InParameter(body)));
        EXPECT_TRUE(target.Leaks().empty());
        return test::CallsTo(target, "HostParameterKeyframes.");
    }
    // A failed export yields the words "export failed" in place of a document, so a search for
    // expected XML fails. A search that expects nothing would pass on them, so pair it with one
    // that expects a match.
    std::string Export() { return harness.Export(session).value_or("export failed"); }

    test::Harness harness;
    sim::Session session;
};

TEST_F(AutomationTest, KeyframeListIsTheEnclosingParameters) {
    ASSERT_TRUE(harness.Import(session, InParameter(R"(<parameterKeyframes enableSplines="true">
        <parameterKeyframe value="0.25" sampleOffset="48000"/></parameterKeyframes>)")));
    // The list is fetched once, with the index of the enclosing parameter, and the keyframe inside
    // uses that same list.
    EXPECT_EQ(test::CallsTo(session, "HostComponent.GetParameterKeyframes"),
              Calls{"HostComponent.GetParameterKeyframes(2)"});
    const sim::Component& fader = *session.FindTrack(1)->fader;
    // ASSERT stops the test here, since the lines below reach into this entry.
    ASSERT_EQ(fader.keyframes.count(2), 1u);
    EXPECT_TRUE(fader.keyframes.at(2)->enableSplines);
    ASSERT_EQ(fader.keyframes.at(2)->keyframes.size(), 1u);
    EXPECT_EQ(fader.keyframes.at(2)->keyframes[0].sampleOffset, 48000);
}

TEST_F(AutomationTest, SplinesAreSetOnlyWhenTheListHasAttributes) {
    // The setter runs as soon as the element has an attribute, even an unrelated one such as
    // color, and then passes false if enableSplines is missing. Both "true" and "1" count as true,
    // but "True" does not, as case matters.
    const std::pair<const char*, Calls> cases[] = {
        {"<parameterKeyframes/>", {}},
        {R"(<parameterKeyframes enableSplines="true"/>)", {"HostParameterKeyframes.SetEnableSplines(true)"}},
        {R"(<parameterKeyframes enableSplines="1"/>)", {"HostParameterKeyframes.SetEnableSplines(true)"}},
        {R"(<parameterKeyframes enableSplines="True"/>)", {"HostParameterKeyframes.SetEnableSplines(false)"}},
        {R"(<parameterKeyframes color="red"/>)", {"HostParameterKeyframes.SetEnableSplines(false)"}},
    };
    for (const auto& [element, calls] : cases) {
        SCOPED_TRACE(element);
        EXPECT_EQ(KeyframeCalls(element), calls);
    }
}

TEST_F(AutomationTest, KeyframesAreAddedInDocumentOrder) {
    // The first keyframe has no attributes and shows the defaults. The others cover a decimal
    // comma, an offset beyond 32 bits, a negative offset and words in the wrong case.
    const Calls calls = KeyframeCalls(R"(<parameterKeyframes>
        <parameterKeyframe/>
        <parameterKeyframe value="0,75" sampleOffset="9000000000" type="hold" select="1"/>
        <parameterKeyframe value="0.5" sampleOffset="-10" type="Hold" select="true"/>
        <parameterKeyframe value="1" sampleOffset="5" type="linear" select="yes"/>
        </parameterKeyframes>)");
    // The arguments are value, offset, hold and select. Only the exact word "hold" sets the third,
    // so "Hold" and "linear" give false; select accepts "1" and "true" but not "yes".
    // SetEnableSplines is absent because the list element has no attributes.
    EXPECT_EQ(calls, (Calls{"HostParameterKeyframes.AddKeyframe(0, 0, false, false)",
                            "HostParameterKeyframes.AddKeyframe(0.75, 9000000000, true, true)",
                            "HostParameterKeyframes.AddKeyframe(0.5, -10, false, true)",
                            "HostParameterKeyframes.AddKeyframe(1, 5, false, false)"}));
}

TEST_F(AutomationTest, KeyframesWithoutListOrComponentPassNothing) {
    const std::string keyframes = R"(<parameterKeyframes enableSplines="true"><parameterKeyframe value="1"/></parameterKeyframes>)";
    // No component: the id names none.
    sim::Session noComponent;
    ASSERT_TRUE(harness.Import(noComponent, test::InSession(
        R"(<tracks><audioTrack id="1"><trackAudioParameters><component id="unknown"><parameter index="2">)" +
        keyframes + "</parameter></component></trackAudioParameters></audioTrack></tracks>")));
    // With no current component, the parameter around the keyframes is dropped as well.
    EXPECT_TRUE(test::CallsTo(noComponent, "HostComponent.").empty());
    EXPECT_TRUE(test::CallsTo(noComponent, "HostParameterKeyframes.").empty());
    // No list: the component gives none.
    sim::Session noList;
    // The import still succeeds when the host withholds the list; just the keyframes are lost.
    noList.Refuse("HostComponent.GetParameterKeyframes");
    ASSERT_TRUE(harness.Import(noList, InParameter(keyframes)));
    EXPECT_TRUE(test::CallsTo(noList, "HostParameterKeyframes.").empty());
    EXPECT_TRUE(noList.Leaks().empty());
    // A component the host refuses, after one whose list was current: the
    // earlier list takes none of its keyframes.
    sim::Session refusedAfterAList;
    refusedAfterAList.Refuse("HostTrack.GetPanComponent");
    ASSERT_TRUE(harness.Import(refusedAfterAList, test::InSession(
        R"(<tracks><audioTrack id="1"><trackAudioParameters><component id="trackFader"><parameter index="2">)"
        R"(<parameterKeyframes><parameterKeyframe value="0.5"/></parameterKeyframes></parameter></component>)"
        R"(<component id="trackPan"><parameter index="2">)" +
        keyframes + "</parameter></component></trackAudioParameters></audioTrack></tracks>")));
    // Only the fader's keyframe arrives. If its list stayed current, the pan's
    // SetEnableSplines(true) and a keyframe of value 1 would follow here.
    EXPECT_EQ(test::CallsTo(refusedAfterAList, "HostParameterKeyframes."),
              Calls{"HostParameterKeyframes.AddKeyframe(0.5, 0, false, false)"});
    EXPECT_TRUE(refusedAfterAList.Leaks().empty());
}

TEST_F(AutomationTest, EditParametersGoToTheirOwner) {
    ASSERT_TRUE(harness.Import(session, test::InSession(R"(<tracks><audioTrack id="1">
        <editParameter/>
        <editParameter slotIndex="3" parameterIndex="9"/>
        <audioClip id="7"><editParameter slotIndex="1" parameterIndex="2"/><editParameter parameterIndex="4"/></audioClip>
        </audioTrack>
        <masterTrack id="2"><editParameter slotIndex="0"/></masterTrack>
        <busTrack id="3"><editParameter slotIndex="5" parameterIndex="6"/></busTrack></tracks>
        <metronome><metronomeTrack><editParameter slotIndex="8" parameterIndex="1"/></metronomeTrack></metronome>)")));
    // A missing slotIndex becomes 4294967295, the largest unsigned 32-bit number, while a missing
    // parameterIndex becomes 0. The calls follow the document: two for the audio track, then one
    // each for the master, bus and metronome tracks.
    EXPECT_EQ(test::CallsTo(session, "HostTrack.AddEditParameter"),
              (Calls{"HostTrack.AddEditParameter(4294967295, 0)", "HostTrack.AddEditParameter(3, 9)",
                     "HostTrack.AddEditParameter(0, 0)", "HostTrack.AddEditParameter(5, 6)",
                     "HostTrack.AddEditParameter(8, 1)"}));
    // The clip lies inside audio track 1, yet its two entries go to the clip and leave the track's
    // count at 2.
    EXPECT_EQ(test::CallsTo(session, "HostClip.AddEditParameter"),
              (Calls{"HostClip.AddEditParameter(1, 2)", "HostClip.AddEditParameter(4294967295, 4)"}));
    EXPECT_EQ(session.FindTrack(1)->editParameters.size(), 2u);
    EXPECT_EQ(session.metronome->track->editParameters.size(), 1u);
}

TEST_F(AutomationTest, KeyframesAreWrittenInTheHostsOrder) {
    sim::Component& fader = session.AddTrack(1).EnsureFader();
    fader.parameters[0] = {0.5f, u"", false};
    sim::ParameterKeyframes& list = fader.EnsureKeyframes(0);
    // The later offset comes first on purpose of the check: a writer that sorted by offset would
    // put -3 ahead of 9000000000 and fail.
    list.keyframes = {{0.25f, 9000000000, true, true}, {1.0f, -3, false, false}};
    const std::string document = Export();
    // The match includes line breaks and indentation, so it also fixes the nesting. Attributes
    // come out in alphabetical order, and the two flags of each entry become type and select.
    EXPECT_NE(document.find(R"(<parameter index="0" parameterValue="0.5">
              <parameterKeyframes enableSplines="false">
                <parameterKeyframe sampleOffset="9000000000" select="true" type="hold" value="0.25"/>
                <parameterKeyframe sampleOffset="-3" select="false" type="linear" value="1"/>
              </parameterKeyframes>
            </parameter>)"),
              std::string::npos)
        << document;
}

// A list without keyframes is written only when its splines are enabled, so
// that the setting comes back.
TEST_F(AutomationTest, EmptyKeyframeListIsWrittenOnlyForItsSplines) {
    sim::Component& fader = session.AddTrack(1).EnsureFader();
    fader.parameters[0] = {0.5f, u"", false};
    fader.parameters[1] = {0.5f, u"", false};
    // This list exists but is empty and has its splines off, so parameter 0 must come out as if it
    // had no list.
    fader.EnsureKeyframes(0);
    fader.EnsureKeyframes(1).enableSplines = true;
    const std::string document = Export();
    EXPECT_NE(document.find(R"(<parameter index="0" parameterValue="0.5"/>)"), std::string::npos) << document;
    EXPECT_NE(document.find(R"(<parameter index="1" parameterValue="0.5">
              <parameterKeyframes enableSplines="true"/>
            </parameter>)"),
              std::string::npos)
        << document;

    // Export has just written export.vmtx into the harness folder, so it has to run before this
    // import.
    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    EXPECT_TRUE(copy.FindTrack(1)->fader->keyframes.at(1)->enableSplines);
}

TEST_F(AutomationTest, EditParameterWithoutSlotIndexIsNotWritten) {
    sim::Track& track = session.AddTrack(1);
    // Each pair is slot index, then parameter index. The value 4294967295 is what reading passes
    // for a missing slotIndex, and such entries are dropped; slot 0 is a real slot and stays.
    track.editParameters = {{4294967295, 2}, {1, 3}, {0, 0}};
    sim::Clip& clip = track.AddClip(7);
    clip.editParameters = {{2, 5}, {4294967295, 1}};
    const std::string document = Export();
    EXPECT_EQ(document.find("slotIndex=\"4294967295\""), std::string::npos);
    // Matching both lines in one string shows that they are adjacent and keep the host's order,
    // slot 1 before slot 0.
    EXPECT_NE(document.find("<editParameter parameterIndex=\"3\" slotIndex=\"1\"/>\n"
                            "        <editParameter parameterIndex=\"0\" slotIndex=\"0\"/>"),
              std::string::npos);
    EXPECT_NE(document.find("<editParameter parameterIndex=\"5\" slotIndex=\"2\"/>"), std::string::npos);
}

}  // namespace
}  // namespace vspl

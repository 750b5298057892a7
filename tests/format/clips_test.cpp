/*
 * Tests audio clips and their parts, such as fades, stretch settings, takes, properties, envelope
 * components and the channel map, in both directions. Reading tests import a fragment placed on
 * audio track 1 and compare the recorded host calls or the clip's fields, including the defaults
 * and what happens when the host refuses an object. Writing tests compare the exported element and
 * the order in which the host is asked for its values. The round trips join both sides by
 * importing an export and comparing the result with the original session.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "hostsim/session.h"
#include "tests/support/round_trip.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using test::CallsTo;
using Calls = std::vector<std::string>;

// `body` inside audio track 1.
std::string OnAudioTrack(const std::string& body) {
    // The track id must stay 1, because OnlyClip looks the track up by it.
    return test::InSession(R"(<tracks><audioTrack id="1">)" + body + "</audioTrack></tracks>");
}

// Reports a failure unless track 1 holds exactly one clip. The result refers to an object owned by
// the session, so it must not be used after the session is gone.
sim::Clip& OnlyClip(sim::Session& session) {
    sim::Track* track = session.FindTrack(1);
    EXPECT_TRUE(track && track->clips.size() == 1);
    return *track->clips.at(0);
}

TEST(AudioClipReading, AttributesReachTheHostAndTheEndPointIsIgnored) {
    test::Harness harness;
    sim::Session session;
    // The element name clip is read just like audioClip, which most of the other tests use. The
    // endPoint of 5 contradicts the other values, so using it would show.
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <clip id="7" fileID="2" sourceInPoint="100" sourceOutPoint="150" startPoint="1000" endPoint="5"
              hue="0.25" looped="true" name="A &amp; &lt;B&gt;" offline="true" select="true"
              lockedInTime="true" zOrder="-3" crossFadeHeadClipID="6" crossFadeTailClipID="8"
              clipAutoCrossfade="false"/>)")));
    EXPECT_EQ(CallsTo(session, "HostTrack.CreateClip"), Calls{"HostTrack.CreateClip(7)"});
    // The host takes a duration, not an out point: 150 - 100 gives 50. The setters run in a fixed
    // order that does not depend on the document, as the z order is set before lockedInTime
    // although its attribute comes later.
    EXPECT_EQ(CallsTo(session, "HostClip."), (Calls{
                                                 "HostClip.SetFileID(2)",
                                                 "HostClip.SetSourceInPoint(100)",
                                                 "HostClip.SetSourceDuration(50)",
                                                 "HostClip.SetStartPoint(1000)",
                                                 "HostClip.SetHue(0.25)",
                                                 "HostClip.SetLooped(true)",
                                                 "HostClip.SetName(\"A & <B>\")",
                                                 "HostClip.SetOffline(true)",
                                                 "HostClip.SetSelected(true)",
                                                 "HostClip.SetZOrder(-3)",
                                                 "HostClip.SetLockedInTime(true)",
                                                 "HostClip.SetCrossFadeHeadClipID(6)",
                                                 "HostClip.SetCrossFadeTailClipID(8)",
                                                 "HostClip.SetAutoCrossfade(false)",
                                             }));
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(AudioClipReading, ClipWithoutAttributesPassesTheDefaults) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, OnAudioTrack("<audioClip/>")));
    EXPECT_EQ(CallsTo(session, "HostTrack.CreateClip"), Calls{"HostTrack.CreateClip(-1)"});
    // Every setter is called even when its attribute is missing. Ids and points fall back to -1,
    // the duration to 0, and clipAutoCrossfade is the one boolean here whose default is true.
    EXPECT_EQ(CallsTo(session, "HostClip."), (Calls{
                                                 "HostClip.SetFileID(-1)",
                                                 "HostClip.SetSourceInPoint(-1)",
                                                 "HostClip.SetSourceDuration(0)",
                                                 "HostClip.SetStartPoint(-1)",
                                                 "HostClip.SetHue(0)",
                                                 "HostClip.SetLooped(false)",
                                                 "HostClip.SetName(\"\")",
                                                 "HostClip.SetOffline(false)",
                                                 "HostClip.SetSelected(false)",
                                                 "HostClip.SetZOrder(0)",
                                                 "HostClip.SetLockedInTime(false)",
                                                 "HostClip.SetCrossFadeHeadClipID(-1)",
                                                 "HostClip.SetCrossFadeTailClipID(-1)",
                                                 "HostClip.SetAutoCrossfade(true)",
                                             }));
}

TEST(AudioClipReading, BooleansAreTrueOnlyForTheWordTrue) {
    test::Harness harness;
    sim::Session session;
    // Here "1" does not count as true, unlike enableSplines on a keyframe list or preserveFormants
    // on a stretch.
    ASSERT_TRUE(harness.Import(
        session, OnAudioTrack(R"(<audioClip looped="1" offline="True" select="yes" lockedInTime="1"
                                            clipAutoCrossfade="1"/>)")));
    const sim::Clip& clip = OnlyClip(session);
    EXPECT_FALSE(clip.looped);
    EXPECT_FALSE(clip.offline);
    EXPECT_FALSE(clip.selected);
    EXPECT_FALSE(clip.lockedInTime);
    // A missing clipAutoCrossfade means true, so false here shows that the attribute was read and
    // its text turned down.
    EXPECT_FALSE(clip.autoCrossfade);
}

TEST(AudioClipReading, ClipWithoutHueOrNameDoesNotTakeThePreviousClips) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip id="1" hue="0.75" name="first"/>
        <audioClip id="2"/>)")));
    const Calls calls = CallsTo(session, "HostClip.Set");
    // The first clip sets 0.75 and "first", so a count of one means that the second clip passed
    // its defaults itself and did not inherit values.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "HostClip.SetHue(0)"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "HostClip.SetName(\"\")"), 1);
    const sim::Track& track = *session.FindTrack(1);
    ASSERT_EQ(track.clips.size(), 2u);
    EXPECT_EQ(track.clips[1]->hue, 0.0);
    EXPECT_EQ(track.clips[1]->name, u"");
}

TEST(AudioClipReading, ChannelMapReachesTheHostAtTheClipEndInAscendingIndexFirstEntryWinning) {
    test::Harness harness;
    sim::Session session;
    // Index 5 occurs twice with different sources, the indexes are out of order, and the last
    // channel has no attributes and so stands for index 0 with source 0.
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip id="1">
          <channelMap>
            <channel index="5" sourceIndex="1"/>
            <channel index="2" sourceIndex="3"/>
            <channel index="5" sourceIndex="9"/>
            <channel/>
          </channelMap>
          <take sourceInPoint="10"/>
        </audioClip>)")));
    const Calls calls = CallsTo(session, "HostClip.");
    // The next check steps back four entries from the end, which needs at least four calls.
    ASSERT_GE(calls.size(), 4u);
    // The take comes after the map in the document but reaches the host first, since the map is
    // held back until the clip ends. Index 5 keeps source 1 from its first entry and not the later
    // 9.
    EXPECT_EQ(Calls(calls.end() - 4, calls.end()), (Calls{
                                                       "HostClip.AddTake(10)",
                                                       "HostClip.SetChannelSource(0, 0)",
                                                       "HostClip.SetChannelSource(2, 3)",
                                                       "HostClip.SetChannelSource(5, 1)",
                                                   }));
}

TEST(AudioClipReading, FadeWordsAndDefaults) {
    // One fade element with the values expected in the host's fade; type and linkType are the
    // numeric codes for the words.
    struct Case {
        const char* element;
        uint32_t type;
        uint32_t linkType;
        int64_t startPoint;
        int64_t endPoint;
        int32_t shape;
    };
    // A missing attribute and the exact first word, log or linkedSymmetric, give 0. Other text
    // gives 1, even "Log" with a capital letter. Missing points are 0 here, not -1 as on the clip
    // itself, and 8589934592 is 2 to the 33rd, which needs a 64-bit field.
    const Case cases[] = {
        {R"(<fadeIn/>)", 0, 0, 0, 0, 0},
        {R"(<fadeIn type="log" crossFadeLinkType="linkedSymmetric"/>)", 0, 0, 0, 0, 0},
        {R"(<fadeIn type="cosine" crossFadeLinkType="linkedAsymmetric"/>)", 1, 1, 0, 0, 0},
        {R"(<fadeIn type="linear" crossFadeLinkType="other"/>)", 1, 1, 0, 0, 0},
        {R"(<fadeIn type="Log" crossFadeLinkType="LinkedSymmetric"/>)", 1, 1, 0, 0, 0},
        {R"(<fadeIn startPoint="-5" endPoint="8589934592" shape="-2"/>)", 0, 0, -5, 8589934592, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // A new session for each case keeps the clip count at one, as OnlyClip requires.
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, OnAudioTrack("<audioClip>" + std::string(c.element) + "</audioClip>")));
        const sim::Clip& clip = OnlyClip(session);
        // The checks below go through this pointer, so the test has to stop if the host's fade was
        // not requested.
        ASSERT_TRUE(clip.fadeIn);
        EXPECT_FALSE(clip.fadeOut);
        EXPECT_EQ(clip.fadeIn->type, c.type);
        EXPECT_EQ(clip.fadeIn->crossFadeLinkType, c.linkType);
        EXPECT_EQ(clip.fadeIn->startPoint, c.startPoint);
        EXPECT_EQ(clip.fadeIn->endPoint, c.endPoint);
        EXPECT_EQ(clip.fadeIn->shape, c.shape);
    }
}

TEST(AudioClipReading, FadeOutConfiguresTheOtherFade) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(<audioClip><fadeOut type="cosine" shape="4"/></audioClip>)")));
    // The prefix matches GetFadeIn as well as GetFadeOut, so a single entry shows that the other
    // fade was left alone.
    EXPECT_EQ(CallsTo(session, "HostClip.GetFade"), Calls{"HostClip.GetFadeOut()"});
    // All five setters run although just two attributes are present; the rest receive 0.
    EXPECT_EQ(CallsTo(session, "HostFade."), (Calls{
                                                 "HostFade.SetStartPoint(0)",
                                                 "HostFade.SetEndPoint(0)",
                                                 "HostFade.SetType(1)",
                                                 "HostFade.SetShape(4)",
                                                 "HostFade.SetCrossFadeLinkType(0)",
                                             }));
}

TEST(AudioClipReading, StretchSettingsInWordsOrNumbers) {
    // The attributes of one clipStretch element and the settings expected from them. The first
    // three numbers are the codes that the words or digits turn into.
    struct Case {
        const char* attributes;
        uint32_t mode;
        uint32_t type;
        uint32_t quality;
        double ratio;
        double pitchAdjustment;
        int32_t transientSensitivity;
        int32_t adaptiveWindowSize;
        bool preserveFormants;
    };
    // Words map to 0, 1 and 2 in the order off, realtime, rendered; normal, solo, varispeed; and
    // high, medium, low. Digits pass through even when no word has that code, as with 7 and 12.
    // Empty, unknown or wrongly capitalised text becomes 0. Missing numbers give ratio 1,
    // sensitivity 40 and window size 37.
    const Case cases[] = {
        {"", 0, 0, 0, 1.0, 0.0, 40, 37, true},
        {R"(stretchMode="off" stretchType="normal" stretchQuality="high")", 0, 0, 0, 1.0, 0.0, 40, 37, true},
        {R"(stretchMode="realtime" stretchType="solo" stretchQuality="medium")", 1, 1, 1, 1.0, 0.0, 40, 37, true},
        {R"(stretchMode="rendered" stretchType="varispeed" stretchQuality="low")", 2, 2, 2, 1.0, 0.0, 40, 37, true},
        {R"(stretchMode="7" stretchType="12" stretchQuality="3")", 7, 12, 3, 1.0, 0.0, 40, 37, true},
        {R"(stretchMode="Realtime" stretchType="" stretchQuality="best")", 0, 0, 0, 1.0, 0.0, 40, 37, true},
        {R"(stretchRatio="1,5" pitchAdjustment="-2.5" transientSensitivity="55" adaptiveWindowSize="-1")", 0, 0, 0,
         1.5, -2.5, 55, -1, true},
        {R"(preserveFormants="1")", 0, 0, 0, 1.0, 0.0, 40, 37, true},
        {R"(preserveFormants="false")", 0, 0, 0, 1.0, 0.0, 40, 37, false},
        {R"(preserveFormants="yes")", 0, 0, 0, 1.0, 0.0, 40, 37, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(
            session, OnAudioTrack("<audioClip><clipStretch " + std::string(c.attributes) + "/></audioClip>")));
        const sim::Clip& clip = OnlyClip(session);
        ASSERT_TRUE(clip.stretch);
        const sim::ClipStretch& stretch = *clip.stretch;
        EXPECT_EQ(stretch.mode, c.mode);
        EXPECT_EQ(stretch.type, c.type);
        EXPECT_EQ(stretch.quality, c.quality);
        // Exact comparison works for these doubles because 1, 1.5 and -2.5 have exact binary
        // forms.
        EXPECT_EQ(stretch.ratio, c.ratio);
        EXPECT_EQ(stretch.pitchAdjustment, c.pitchAdjustment);
        EXPECT_EQ(stretch.transientSensitivity, c.transientSensitivity);
        EXPECT_EQ(stretch.adaptiveWindowSize, c.adaptiveWindowSize);
        EXPECT_EQ(stretch.preserveFormants, c.preserveFormants);
    }
}

TEST(AudioClipReading, TakesAreAddedInDocumentOrder) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip><take sourceInPoint="300"/><take/><take sourceInPoint="-7"/></audioClip>)")));
    // A take without the attribute is still added, with 0 and not the clip's own default of -1.
    // Negative values pass unchanged.
    EXPECT_EQ(OnlyClip(session).takes, (std::vector<int64_t>{300, 0, -7}));
}

TEST(AudioClipReading, PropertiesTravelAsOneAttributeAndTheirContentIsSkipped) {
    test::Harness harness;
    sim::Session session;
    // The nested element carries a different text, so reading the content of properties would show
    // up as a second SetText.
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip id="1"><properties properties="a &amp; b 🎺"><properties properties="inner"/></properties></audioClip>
        <audioClip id="2"><properties/></audioClip>)")));
    // The parentheses build a vector of two equal strings, one request for each clip. The nested
    // properties element asks for nothing.
    EXPECT_EQ(CallsTo(session, "HostClip.GetProperties"), Calls(2, "HostClip.GetProperties()"));
    // The second clip has no properties attribute, so its object is requested but no text is set.
    EXPECT_EQ(CallsTo(session, "HostClipProperties."), Calls{"HostClipProperties.SetText(\"a & b 🎺\")"});
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(AudioClipReading, EnvelopeComponentsAreChosenByIdAndAnyOtherIdConfiguresNothing) {
    test::Harness harness;
    sim::Session session;
    // The id trackFader belongs to a track and not to a clip, and the last component has no id at
    // all. Both must leave the clip untouched.
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip>
          <component id="clipGain" name="G"/>
          <component id="clipMute" name="M"/>
          <component id="clipPan" name="P"/>
          <component id="trackFader" name="F"><parameter index="0" parameterValue="0.5"/></component>
          <component name="none"/>
        </audioClip>)")));
    // The prefix covers each getter of the clip, so these three entries also show that the last
    // two components requested nothing.
    EXPECT_EQ(CallsTo(session, "HostClip.Get"), (Calls{
                                                    "HostClip.GetGainComponent()",
                                                    "HostClip.GetMuteComponent()",
                                                    "HostClip.GetPanComponent()",
                                                }));
    const sim::Clip& clip = OnlyClip(session);
    ASSERT_TRUE(clip.gain && clip.mute && clip.pan);
    EXPECT_EQ(clip.gain->name, u"G");
    EXPECT_EQ(clip.mute->name, u"M");
    EXPECT_EQ(clip.pan->name, u"P");
    // The parameter sits in the trackFader element right after the pan component. A call here
    // would mean that the pan was still current and took a value meant for another component.
    EXPECT_TRUE(CallsTo(session, "HostComponent.SetParameterValue").empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(AudioClipReading, ClipTheHostRefusesIsSkippedWithItsContent) {
    test::Harness harness;
    sim::Session session;
    // Only id 7 is refused, so clip 8 shows that reading goes on after the skipped element.
    session.Refuse("HostTrack.CreateClip", 7);
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip id="7" name="refused">
          <fadeIn/><clipStretch/><take sourceInPoint="1"/><properties properties="x"/>
          <component id="clipGain"/><channelMap><channel index="1"/></channelMap>
        </audioClip>
        <audioClip id="8" name="kept"><take sourceInPoint="2"/></audioClip>)")));
    EXPECT_EQ(CallsTo(session, "HostTrack.CreateClip"),
              (Calls{"HostTrack.CreateClip(7)", "HostTrack.CreateClip(8)"}));
    // HostClip itself is not in this list, because the kept clip makes calls of its own.
    for (const char* prefix : {"HostFade.", "HostClipStretch.", "HostClipProperties.", "HostComponent."}) {
        EXPECT_TRUE(CallsTo(session, prefix).empty()) << prefix;
    }
    const sim::Clip& kept = OnlyClip(session);
    EXPECT_EQ(kept.id, 8);
    EXPECT_EQ(kept.takes, std::vector<int64_t>{2});
    // The refused clip had a channel map. Since maps are passed on at the clip's end, entries left
    // over from clip 7 would turn up on clip 8.
    EXPECT_TRUE(kept.channelSources.empty());
    EXPECT_TRUE(session.Leaks().empty());
}

TEST(AudioClipReading, PartsTheHostDoesNotGiveAreSkippedAndTheClipGoesOn) {
    test::Harness harness;
    sim::Session session;
    // These refusals withhold the parts and not the clip, so the clip is created and stays
    // current.
    session.Refuse("HostClip.GetFadeIn");
    session.Refuse("HostClip.GetStretch");
    session.Refuse("HostClip.GetProperties");
    ASSERT_TRUE(harness.Import(session, OnAudioTrack(R"(
        <audioClip><fadeIn type="cosine"/><clipStretch/><properties properties="x"/><take sourceInPoint="3"/></audioClip>)")));
    for (const char* prefix : {"HostFade.", "HostClipStretch.", "HostClipProperties."}) {
        EXPECT_TRUE(CallsTo(session, prefix).empty()) << prefix;
    }
    // The take stands after all the refused parts, so its arrival shows that skipping them did not
    // end the clip early.
    EXPECT_EQ(OnlyClip(session).takes, std::vector<int64_t>{3});
}

TEST(AudioClipReading, ClipsOutsideAudioTracksAreSkipped) {
    // Both element names are tried, since both create a clip on an audio track.
    const std::string clips = R"(<audioClip id="4"/><clip id="5"/>)";
    // The three bodies cover the other kinds of track: bus, master and the one inside the
    // metronome.
    for (const std::string& body : {"<tracks><busTrack id=\"1\">" + clips + "</busTrack></tracks>",
                                    "<tracks><masterTrack id=\"1\">" + clips + "</masterTrack></tracks>",
                                    "<metronome><metronomeTrack>" + clips + "</metronomeTrack></metronome>"}) {
        SCOPED_TRACE(body);
        test::Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, test::InSession(body)));
        EXPECT_EQ(CallsTo(session, "HostTrack.").size(), 8u);  // the track start's own calls alone
        EXPECT_TRUE(CallsTo(session, "HostTrack.CreateClip").empty());
    }
}

TEST(AudioClipWriting, ClipIsWrittenWithDerivedEndPointAndItsPartsInOrder) {
    sim::Session session;
    sim::Track& track = session.AddTrack(1);
    track.kind = sim::kAudioTrack;
    sim::Clip& clip = track.AddClip(7);
    clip.fileId = 2;
    clip.sourceInPoint = 100;
    clip.sourceDuration = 50;
    clip.startPoint = 1000;
    clip.hue = 0.25;
    clip.looped = true;
    clip.name = u"A & <B> \"C\"";
    clip.offline = true;
    clip.zOrder = -3;
    clip.lockedInTime = true;
    clip.crossFadeHeadClipId = 6;
    clip.crossFadeTailClipId = 8;
    clip.channelSources = {{0, 1}, {1, 0}};
    clip.takes = {2000, -1};
    clip.editParameters = {{3, 1}};
    clip.EnsureProperties().text = u"p=1";
    sim::Component& gain = clip.EnsureGain();
    gain.name = u"Gain";
    gain.powered = true;
    gain.parameters[0].value = 0.5f;
    sim::Fade& fadeIn = clip.EnsureFadeIn();
    fadeIn.endPoint = 10;
    fadeIn.shape = 2;
    sim::Fade& fadeOut = clip.EnsureFadeOut();
    fadeOut.startPoint = 40;
    fadeOut.endPoint = 50;
    // There are words for two fade types only. Codes 5 here and 3 for the link type below are
    // written as the second word, cosine and linkedAsymmetric.
    fadeOut.type = 5;
    fadeOut.shape = -1;
    fadeOut.crossFadeLinkType = 3;
    sim::ClipStretch& stretch = clip.EnsureStretch();
    stretch.mode = 7;  // no word: left out
    stretch.type = 2;
    stretch.quality = 1;
    stretch.ratio = 1.5;
    stretch.pitchAdjustment = -2.5;
    stretch.transientSensitivity = 55;
    stretch.adaptiveWindowSize = 42;

    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // Both end values are derived: 1000 + 50 gives endPoint 1050, and 100 + 50 gives
    // sourceOutPoint 150. In attributes the writer escapes quotes but leaves > as it is, the
    // reverse of element text. The missing stretchMode comes from code 7, and parts that were not
    // created, such as mute and pan, leave no element.
    EXPECT_EQ(test::Slice(*document, "<audioClip", "</audioClip>"),
              R"(<audioClip clipAutoCrossfade="false" crossFadeHeadClipID="6" crossFadeTailClipID="8" endPoint="1050" fileID="2" hue="0.25" id="7" lockedInTime="true" looped="true" name="A &amp; &lt;B> &quot;C&quot;" offline="true" select="false" sourceInPoint="100" sourceOutPoint="150" startPoint="1000" zOrder="-3">
          <properties properties="p=1"/>
          <component id="clipGain" name="Gain" powered="true">
            <parameter index="0" parameterValue="0.5"/>
          </component>
          <fadeIn crossFadeLinkType="linkedSymmetric" endPoint="10" shape="2" startPoint="0" type="log"/>
          <fadeOut crossFadeLinkType="linkedAsymmetric" endPoint="50" shape="-1" startPoint="40" type="cosine"/>
          <clipStretch adaptiveWindowSize="42" pitchAdjustment="-2.5" preserveFormants="false" stretchQuality="medium" stretchRatio="1.5" stretchType="varispeed" transientSensitivity="55"/>
          <take sourceInPoint="2000"/>
          <take sourceInPoint="-1"/>
          <editParameter parameterIndex="1" slotIndex="3"/>
          <channelMap>
            <channel index="0" sourceIndex="1"/>
            <channel index="1" sourceIndex="0"/>
          </channelMap>
        </audioClip>)");
}

// The clip's own values are asked first, then each child's just before the
// child is written, in the order of the children.
TEST(AudioClipWriting, TheClipIsAskedInTheWritersOrder) {
    // Both cases start with these calls. GetProperties closes the list because the properties are
    // the first child, and the host is asked for them whether or not the clip has any.
    const Calls attributes = {
        "HostClipSource.GetID()", "HostClipSource.GetFileID()", "HostClipSource.GetSourceInPoint()",
        "HostClipSource.GetSourceDuration()", "HostClipSource.GetStartPoint()", "HostClipSource.GetHue()",
        "HostClipSource.IsLooped()", "HostClipSource.GetName()", "HostClipSource.IsOffline()",
        "HostClipSource.IsSelected()", "HostClipSource.GetZOrder()", "HostClipSource.IsLockedInTime()",
        "HostClipSource.GetCrossFadeHeadClipID()", "HostClipSource.GetCrossFadeTailClipID()",
        "HostClipSource.GetAutoCrossfade()", "HostClipSource.GetProperties()"};
    // build adds the parts to a new clip, and rest lists the calls that must follow the shared
    // ones.
    struct Case {
        const char* name;
        std::function<void(sim::Clip&)> build;
        Calls rest;  // after the properties
    };
    // A clip without parts is still asked for each part and each count. A count of zero then leads
    // to no calls for single entries.
    const Case cases[] = {
        {"without parts", [](sim::Clip&) {},
         {"HostClipSource.GetEffectsRack()", "HostClipSource.GetGainComponent()", "HostClipSource.GetMuteComponent()",
          "HostClipSource.GetPanComponent()", "HostClipSource.GetFadeIn()", "HostClipSource.GetFadeOut()",
          "HostClipSource.GetStretch()", "HostClipSource.GetTakeCount()", "HostClipSource.GetEditParameterCount()",
          "HostClipSource.GetChannelCount()"}},
        {"with every part",
         [](sim::Clip& clip) {
             // No fade-in is made, so GetFadeIn is followed at once by GetFadeOut, and the fade's
             // five getters come only after the latter. The two takes and two channels are asked
             // for by index, starting at 0, and IsEmpty is asked before the text is fetched.
             clip.EnsureProperties().text = u"p=1";
             clip.EnsureFadeOut();
             clip.EnsureStretch();
             clip.takes = {5, 6};
             clip.editParameters = {{1, 2}};
             clip.channelSources = {{0, 1}, {1, 0}};
         },
         {"HostClipPropertiesSource.IsEmpty()", "HostClipPropertiesSource.GetText()", "HostClipSource.GetEffectsRack()",
          "HostClipSource.GetGainComponent()", "HostClipSource.GetMuteComponent()", "HostClipSource.GetPanComponent()",
          "HostClipSource.GetFadeIn()", "HostClipSource.GetFadeOut()", "HostFadeSource.GetStartPoint()",
          "HostFadeSource.GetEndPoint()", "HostFadeSource.GetType()", "HostFadeSource.GetShape()",
          "HostFadeSource.GetCrossFadeLinkType()", "HostClipSource.GetStretch()", "HostClipStretchSource.GetMode()",
          "HostClipStretchSource.GetType()", "HostClipStretchSource.GetRatio()",
          "HostClipStretchSource.GetPitchAdjustment()", "HostClipStretchSource.GetQuality()",
          "HostClipStretchSource.GetTransientSensitivity()", "HostClipStretchSource.GetAdaptiveWindowSize()",
          "HostClipStretchSource.GetPreserveFormants()", "HostClipSource.GetTakeCount()",
          "HostClipSource.GetTakeSourceInPoint(0)", "HostClipSource.GetTakeSourceInPoint(1)",
          "HostClipSource.GetEditParameterCount()", "HostClipSource.GetEditParameter(0)",
          "HostClipSource.GetChannelCount()", "HostClipSource.GetChannelSource(0)",
          "HostClipSource.GetChannelSource(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Session session;
        c.build(session.AddTrack(1).AddClip(7));
        Calls expected = attributes;
        expected.insert(expected.end(), c.rest.begin(), c.rest.end());
        test::Harness harness;
        // The prefixes keep calls on the track and session out of the comparison, so changes there
        // do not disturb this test.
        EXPECT_EQ(harness.ExportCalls(session, {"HostClipSource.", "HostClipPropertiesSource.", "HostFadeSource.",
                                                "HostClipStretchSource."}),
                  expected);
    }
}

TEST(AudioClipWriting, ClipWithoutPartsIsOneEmptyElementWithAnEmptyName) {
    sim::Session session;
    sim::Track& track = session.AddTrack(1);
    track.kind = sim::kAudioTrack;
    track.AddClip(3).EnsureProperties();  // empty properties are left out
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // The slice ends at the first closing bracket. That it ends in a slash and bracket shows the
    // element has no children; an opening tag would end without the slash. The ids are 0 because
    // that is what a new simulated clip holds, not the -1 that reading uses for missing ids.
    EXPECT_EQ(test::Slice(*document, "<audioClip", ">"),
              R"(<audioClip clipAutoCrossfade="false" crossFadeHeadClipID="0" crossFadeTailClipID="0" endPoint="0" fileID="0" hue="0" id="3" lockedInTime="false" looped="false" name="" offline="false" select="false" sourceInPoint="0" sourceOutPoint="0" startPoint="0" zOrder="0"/>)");
}

// Ids travel as unsigned numbers and are read into signed fields: the host
// gets back the same 32 bits.
TEST(AudioClipRoundTrip, IdsAboveTwoToTheThirtyFirstKeepTheirBits) {
    sim::Session session;
    sim::Track& track = session.AddTrack(1);
    track.kind = sim::kAudioTrack;
    // 3000000000 is larger than the signed maximum of 2147483647, so the field holds 3000000000 -
    // 4294967296 = -1294967296, which has the same 32 bits.
    sim::Clip& clip = track.AddClip(static_cast<int32_t>(3000000000u));
    clip.fileId = -1;
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // The file id of -1 is written as 4294967295, its unsigned form.
    EXPECT_NE(document->find(R"(fileID="4294967295" hue="0" id="3000000000")"), std::string::npos);
    sim::Session copy;
    // Reads the file that the export above left in the harness folder, so the order of the two
    // calls matters.
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("export.vmtx")));
    EXPECT_EQ(OnlyClip(copy).id, static_cast<int32_t>(3000000000u));
    EXPECT_EQ(OnlyClip(copy).fileId, -1);
}

TEST(AudioClipWriting, StretchCodesWithoutWordsAreLeftOut) {
    // One code is used for mode, type and quality together; the strings are the attributes
    // expected for it, or null where the code has no word.
    struct Case {
        uint32_t code;
        const char* mode;
        const char* type;
        const char* quality;
    };
    // Codes 0 to 2 have a word in each of the three sets, and 3 is the first code without one.
    const Case cases[] = {
        {0, R"(stretchMode="off")", R"(stretchType="normal")", R"(stretchQuality="high")"},
        {1, R"(stretchMode="realtime")", R"(stretchType="solo")", R"(stretchQuality="medium")"},
        {2, R"(stretchMode="rendered")", R"(stretchType="varispeed")", R"(stretchQuality="low")"},
        {3, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        sim::Session session;
        sim::Track& track = session.AddTrack(1);
        track.kind = sim::kAudioTrack;
        sim::ClipStretch& stretch = track.AddClip(1).EnsureStretch();
        stretch.mode = stretch.type = stretch.quality = c.code;
        test::Harness harness;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        // Searching only this element keeps a match elsewhere in the document from counting.
        const std::string element = test::Slice(*document, "<clipStretch", "/>");
        for (const char* attribute : {c.mode, c.type, c.quality}) {
            if (attribute) {
                EXPECT_NE(element.find(attribute), std::string::npos) << attribute;
            }
        }
        // In the table the three strings are null together, so testing mode is enough for all of
        // them. The names are searched without a value, so writing the bare number 3 would fail
        // too.
        if (!c.mode) {
            EXPECT_EQ(element.find("stretchMode"), std::string::npos);
            EXPECT_EQ(element.find("stretchType"), std::string::npos);
            EXPECT_EQ(element.find("stretchQuality"), std::string::npos);
        }
    }
}

TEST(AudioClipRoundTrip, EveryFieldSurvivesExportAndImport) {
    sim::Session original;
    test::PrepareForRoundTrip(original);
    sim::Track& track = original.AddTrack(3);
    track.kind = sim::kAudioTrack;
    track.channelType = 2;
    // The two clips take opposite or different values in most fields, so a value that is stuck at
    // a default or carried over from the other clip changes the dump.
    for (int32_t id : {10, 11}) {
        sim::Clip& clip = track.AddClip(id);
        const bool first = id == 10;
        clip.fileId = 4;
        // Larger than 32 bits can hold, so the in point and the out point derived from it must
        // stay 64-bit all the way.
        clip.sourceInPoint = 5000000000;
        clip.sourceDuration = 480000;
        clip.startPoint = first ? -96000 : 672000;
        // 0.625 is exact in binary and 0.1 is not, so the second clip tests whether enough digits
        // are written.
        clip.hue = first ? 0.625 : 0.1;
        clip.looped = first;
        clip.name = first ? u"Intro & <Fanfare> \"A\" 'b' – Blä 🎺" : u"Mitte";
        clip.offline = !first;
        clip.selected = first;
        clip.zOrder = first ? 2 : -1;
        // Indexes are ascending and distinct, as the map is passed on in that form. The source of
        // -1 must keep its sign.
        clip.channelSources = {{0, 1}, {1, 0}, {2, -1}};
        clip.lockedInTime = !first;
        sim::Fade& fadeIn = clip.EnsureFadeIn();
        fadeIn.startPoint = 12;
        fadeIn.endPoint = 9600;
        // Fade type and link type must be 0 or 1 here. A larger code is written as the second word
        // and would come back as 1, which changes the dump.
        fadeIn.type = 1;
        fadeIn.shape = 3;
        fadeIn.crossFadeLinkType = 1;
        sim::Fade& fadeOut = clip.EnsureFadeOut();
        fadeOut.startPoint = 470000;
        fadeOut.endPoint = 480000;
        fadeOut.shape = -2;
        sim::ClipStretch& stretch = clip.EnsureStretch();
        // The stretch codes stay within 0 to 2. A code without a word is left out of the document
        // and would read back as 0.
        stretch.mode = first ? 2 : 1;
        stretch.type = first ? 1 : 2;
        stretch.ratio = 1.5;
        stretch.pitchAdjustment = -2.25;
        stretch.quality = first ? 1 : 2;
        stretch.transientSensitivity = 55;
        stretch.adaptiveWindowSize = 42;
        // A missing preserveFormants reads as true, so the false of the second clip survives only
        // if it is written out. The same holds for autoCrossfade below.
        stretch.preserveFormants = first;
        clip.autoCrossfade = first;
        clip.crossFadeHeadClipId = first ? 11 : 10;
        // The -1 travels as 4294967295 and has to return as -1.
        clip.crossFadeTailClipId = first ? -1 : 10;
        clip.takes = {2000, 4000, -1};
        // Slots are real indexes here, since an entry with slot 4294967295 is not written and
        // would be lost.
        clip.editParameters = {{0, 3}, {2, 1}};
        clip.EnsureEffectsRack().preFader = true;
        // The three envelopes get the same content, so one loop fills them all; the Ensure calls
        // create them on the clip.
        for (sim::Component* component : {&clip.EnsureGain(), &clip.EnsureMute(), &clip.EnsurePan()}) {
            component->name = u"Hüllkurve <env> 🎚";
            component->powered = first;
            component->parameters[1].value = 0.75f;
        }
        clip.EnsureProperties().text = first ? u"Take 3 – \"gut\" & <laut> 🎺" : u"zweite";
    }

    const test::RoundTrip trip = test::ExportImportExport(original);
    // Without a first document or a successful import the comparisons below would say nothing
    // useful, so the test stops here.
    ASSERT_TRUE(trip.first);
    ASSERT_TRUE(trip.imported);
    // Compares the imported session with the original field by field as text, so a lost value
    // shows even if both documents agree.
    EXPECT_EQ(trip.copyDump, original.Dump());
    // Exporting the copy has to give the same document again, which also checks that element and
    // attribute order do not depend on how the session was built.
    EXPECT_EQ(trip.second, trip.first);
    EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
}

}  // namespace
}  // namespace vspl

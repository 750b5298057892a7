/*
 * Runs the import and export of video tracks, their clips and the clips' formats against a
 * simulated host session. The import tests feed XML to the harness and compare the host calls
 * found in the session's journal with a complete ordered list, so a missing, extra or moved call
 * fails. The writing tests fill a session directly and compare either the XML text or the order in
 * which the export asks its getters. The final test joins both directions. Sessions are local to a
 * test or to one loop pass, so refusals and journalled calls don't carry over.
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

// Serves bodies made of tracks alone. A test that needs siblings of the tracks element, such as
// clipGroups, calls test::InSession itself.
std::string InTracks(const std::string& body) { return test::InSession("<tracks>" + body + "</tracks>"); }

// Index and selection come from the start tag. The other values wait for the end of
// trackParameters, because the name is text inside that element: SetName precedes SetHeight below
// although trackHeight stands earlier in the XML.
TEST(VideoTrackReading, TrackAttributesAtTheStartAndParametersAtTheirEnd) {
    test::Harness harness;
    sim::Session session;
    // The name is padded with blanks, a line break and indentation, which the expected call no
    // longer has, while the blanks inside it stay. The emoji lies outside the 16-bit range, so it
    // also checks that a surrogate pair gets through.
    ASSERT_TRUE(harness.Import(session, InTracks(R"(
        <videoTrack id="20" index="3" select="true">
          <trackParameters trackHeight="96" trackHue="0.75" trackMinimized="true"><name>  Bühne &amp; 🎬
          </name></trackParameters>
        </videoTrack>
        <videoTrack id="21" select="1"><trackParameters/></videoTrack>
        <videoTrack id="22"/>)")));
    EXPECT_EQ(CallsTo(session, "HostSession.GetVideoTrack"),
              (Calls{"HostSession.GetVideoTrack(20)", "HostSession.GetVideoTrack(21)", "HostSession.GetVideoTrack(22)"}));
    // The second track has select="1" and still gets SetSelected(false), whereas "true" selects
    // the first. Its empty trackParameters element triggers all four parameter calls, with a hue
    // of -1 rather than 0. Nothing of track 20, such as height 96, may show up in them.
    EXPECT_EQ(CallsTo(session, "HostVideoTrack."), (Calls{
                                                       "HostVideoTrack.SetIndex(3)",
                                                       "HostVideoTrack.SetSelected(true)",
                                                       "HostVideoTrack.SetName(\"Bühne & 🎬\")",
                                                       "HostVideoTrack.SetHeight(96)",
                                                       "HostVideoTrack.SetHue(0.75)",
                                                       "HostVideoTrack.SetMinimized(true)",
                                                       // a new track starts from the reset values
                                                       "HostVideoTrack.SetIndex(0)",
                                                       "HostVideoTrack.SetSelected(false)",
                                                       "HostVideoTrack.SetName(\"\")",
                                                       "HostVideoTrack.SetHeight(0)",
                                                       "HostVideoTrack.SetHue(-1)",
                                                       "HostVideoTrack.SetMinimized(false)",
                                                       // without trackParameters only the start's calls
                                                       "HostVideoTrack.SetIndex(0)",
                                                       "HostVideoTrack.SetSelected(false)",
                                                   }));
    EXPECT_TRUE(session.Leaks().empty());
}

// A refused track is fatal, unlike a refused clip or format, which the import passes over. Neither
// the clip inside the refused track nor the clip group after the tracks may be reached.
TEST(VideoTrackReading, TrackTheHostRefusesEndsTheImport) {
    test::Harness harness;
    sim::Session session;
    // The second argument narrows the refusal to the call for id 21, so track 20 is still handed
    // out and the import fails midway instead of at once.
    session.Refuse("HostSession.GetVideoTrack", 21);
    EXPECT_FALSE(harness.Import(session, test::InSession(R"(
        <tracks><videoTrack id="20"/><videoTrack id="21"><videoClip id="1"/></videoTrack></tracks>
        <clipGroups><clipGroup id="5"/></clipGroups>)")));
    // The refused call is journalled too, which shows that the import got as far as asking for
    // track 21.
    EXPECT_EQ(CallsTo(session, "HostSession.GetVideoTrack"),
              (Calls{"HostSession.GetVideoTrack(20)", "HostSession.GetVideoTrack(21)"}));
    EXPECT_TRUE(CallsTo(session, "HostVideoTrack.CreateClip").empty());
    EXPECT_TRUE(CallsTo(session, "HostSession.CreateClipGroup").empty());
    ASSERT_EQ(session.videoTracks.size(), 1u);  // what was read before stays
    EXPECT_TRUE(session.Leaks().empty());
}

// The length comes from the two source points: 2703003 - 3003 = 2700000. The endPoint of 1
// contradicts startPoint and has no effect on any call. The looping and crossfade attributes lead
// to no calls either.
TEST(VideoClipReading, ClipAttributesWithoutLoopingOrCrossFades) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, InTracks(R"(
        <videoTrack id="20">
          <videoClip id="30" fileID="3" sourceInPoint="3003" sourceOutPoint="2703003" startPoint="96000" endPoint="1"
                     hue="0.25" name="Totale 'A' &amp; &lt;B&gt;" offline="true" select="1" lockedInTime="true"
                     zOrder="4" looped="true" crossFadeHeadClipID="31" clipAutoCrossfade="false"/>
          <videoClip/>
        </videoTrack>)")));
    // A clip without an id is still created, with -1 passed as its id.
    EXPECT_EQ(CallsTo(session, "HostVideoTrack.CreateClip"),
              (Calls{"HostVideoTrack.CreateClip(30)", "HostVideoTrack.CreateClip(-1)"}));
    // Missing attributes don't share one default: file, source in point and start point become -1,
    // while duration, hue and z-order become 0. As with tracks, select="1" reads as not selected.
    EXPECT_EQ(CallsTo(session, "HostVideoClip."), (Calls{
                                                      "HostVideoClip.SetFileID(3)",
                                                      "HostVideoClip.SetSourceInPoint(3003)",
                                                      "HostVideoClip.SetSourceDuration(2700000)",
                                                      "HostVideoClip.SetStartPoint(96000)",
                                                      "HostVideoClip.SetHue(0.25)",
                                                      "HostVideoClip.SetName(\"Totale 'A' & <B>\")",
                                                      "HostVideoClip.SetOffline(true)",
                                                      "HostVideoClip.SetSelected(false)",
                                                      "HostVideoClip.SetZOrder(4)",
                                                      "HostVideoClip.SetLockedInTime(true)",
                                                      // the second clip takes nothing of the first
                                                      "HostVideoClip.SetFileID(-1)",
                                                      "HostVideoClip.SetSourceInPoint(-1)",
                                                      "HostVideoClip.SetSourceDuration(0)",
                                                      "HostVideoClip.SetStartPoint(-1)",
                                                      "HostVideoClip.SetHue(0)",
                                                      "HostVideoClip.SetName(\"\")",
                                                      "HostVideoClip.SetOffline(false)",
                                                      "HostVideoClip.SetSelected(false)",
                                                      "HostVideoClip.SetZOrder(0)",
                                                      "HostVideoClip.SetLockedInTime(false)",
                                                  }));
}

// A pixel type of 0 is replaced by 1, just as if the attribute were missing, yet -2 passes through
// unchanged, so the rule concerns zero and not all values below 1. An empty videoFormat still
// makes all three calls.
TEST(VideoClipReading, FormatDefaultsAndPixelTypeZero) {
    struct Case {
        const char* element;
        Calls calls;
    };
    // The sample size 8589934592 is 2 to the power of 33, so a reader that goes through 32 bits at
    // some point would lose it.
    const Case cases[] = {
        {"<videoFormat/>",
         {"HostVideoFormat.SetTimeBase(0, 0)", "HostVideoFormat.SetPixelType(1)", "HostVideoFormat.SetFrameSize(0, 0)"}},
        {R"(<videoFormat pixelType="0"/>)",
         {"HostVideoFormat.SetTimeBase(0, 0)", "HostVideoFormat.SetPixelType(1)", "HostVideoFormat.SetFrameSize(0, 0)"}},
        {R"(<videoFormat timeScale="90000" sampleSize="8589934592" pixelType="-2" width="1920" height="1080"/>)",
         {"HostVideoFormat.SetTimeBase(90000, 8589934592)", "HostVideoFormat.SetPixelType(-2)",
          "HostVideoFormat.SetFrameSize(1920, 1080)"}},
    };
    // A new session for each element keeps the journal to that element's calls; with a shared one
    // the second comparison would also see the first case's calls.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        test::Harness harness;
        sim::Session session;
        // The element is turned into a std::string first because two plain character pointers
        // can't be joined with +.
        ASSERT_TRUE(harness.Import(
            session, InTracks(R"(<videoTrack id="1"><videoClip id="2">)" + std::string(c.element) + "</videoClip></videoTrack>")));
        EXPECT_EQ(CallsTo(session, "HostVideoFormat."), c.calls);
    }
}

// Clip 30 fails at its creation, clip 31 only at its format. The import must succeed in both cases
// and keep clip 31 with its name.
TEST(VideoClipReading, RefusedClipOrFormatIsPassedOver) {
    test::Harness harness;
    sim::Session session;
    session.Refuse("HostVideoTrack.CreateClip", 30);
    // Without an argument to match, the refusal isn't tied to a particular clip.
    session.Refuse("HostVideoClip.GetVideoFormat");
    ASSERT_TRUE(harness.Import(session, InTracks(R"(
        <videoTrack id="20">
          <videoClip id="30" name="refused"><videoFormat width="1"/></videoClip>
          <videoClip id="31" name="kept"><videoFormat width="2"/></videoClip>
        </videoTrack>)")));
    // One call, not two: clip 30 was never created, so the format nested in it must be skipped
    // without asking any clip for it.
    EXPECT_EQ(CallsTo(session, "HostVideoClip.GetVideoFormat"), Calls{"HostVideoClip.GetVideoFormat()"});
    EXPECT_TRUE(CallsTo(session, "HostVideoFormat.").empty());
    const sim::VideoTrack& track = *session.FindVideoTrack(20);
    // Stops the test before clips[0] is read if the list is empty, and also shows that the refused
    // clip left no entry behind.
    ASSERT_EQ(track.clips.size(), 1u);
    EXPECT_EQ(track.clips[0]->name, u"kept");
    EXPECT_TRUE(session.Leaks().empty());
}

// Elements under the wrong kind of parent are ignored and don't fail the import. The mix goes both
// ways: audio parts inside a video track and clip, and a video clip inside an audio track.
TEST(VideoClipReading, AudioPartsInsideVideoElementsAreSkipped) {
    test::Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, InTracks(R"(
        <videoTrack id="20">
          <audioClip id="1"/><effectsRack/>
          <videoClip id="2"><fadeIn/><take sourceInPoint="1"/></videoClip>
        </videoTrack>
        <audioTrack id="3"><videoClip id="4"/></audioTrack>)")));
    EXPECT_TRUE(CallsTo(session, "HostTrack.CreateClip").empty());
    // Clip 2 is the only one under a video track. Clip 4 sits in the audio track and must not be
    // created on the video track read before it.
    EXPECT_EQ(CallsTo(session, "HostVideoTrack.CreateClip"), Calls{"HostVideoTrack.CreateClip(2)"});
    EXPECT_TRUE(CallsTo(session, "HostFade.").empty());
}

// Adds the video track that the writing tests share. The session owns it, so the returned
// reference is good only while that session lives. The name holds angle brackets, an ampersand and
// quotes so that each export also exercises escaping.
sim::VideoTrack& AddPicture(sim::Session& session) {
    sim::VideoTrack& track = session.AddVideoTrack(20);
    track.selected = true;
    track.hue = 0.75;
    track.minimized = true;
    track.name = u"Bühne <Main> & \"Cam\"";
    track.height = 96;
    return track;
}

// The audio track is added first but must come after the video track in the document. The expected
// text has the attributes of each element in alphabetical order, whatever the order in which the
// fields are set or asked.
TEST(VideoWriting, TrackWithClipsIsWrittenBeforeTheOtherTracks) {
    sim::Session session;
    session.AddTrack(1).kind = sim::kAudioTrack;
    sim::VideoTrack& track = AddPicture(session);
    track.index = 5;  // not written
    sim::VideoClip& clip = track.AddClip(30);
    clip.fileId = 3;
    clip.sourceInPoint = 3003;
    // Two written attributes are derived from the duration: sourceOutPoint is 3003 + 2700000 =
    // 2703003 and endPoint is 96000 + 2700000 = 2796000.
    clip.sourceDuration = 2700000;
    clip.startPoint = 96000;
    clip.hue = 0.25;
    clip.name = u"Totale 'A' & <B>";
    clip.offline = true;
    clip.zOrder = -4;
    clip.lockedInTime = true;
    sim::VideoFormat& format = clip.EnsureFormat();
    format.timeScale = 90000;
    format.sampleSize = 3003;
    format.width = 1920;
    format.height = 1080;  // pixel type 0 is written as it is
    // Left untouched and without a format, so it shows the defaults being written out in full and
    // the element closing itself.
    track.AddClip(31);

    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    // The slice includes both markers. Escaping depends on the place: element text has > as an
    // entity, whereas the attribute value keeps it bare, and the quotes in the track's name stay
    // as they are.
    EXPECT_EQ(test::Slice(*document, "<tracks>", "<audioTrack"), R"(<tracks>
      <videoTrack id="20" select="true">
        <trackParameters trackHeight="96" trackHue="0.75" trackMinimized="true">
          <name>Bühne &lt;Main&gt; &amp; "Cam"</name>
        </trackParameters>
        <videoClip endPoint="2796000" fileID="3" hue="0.25" id="30" lockedInTime="true" name="Totale 'A' &amp; &lt;B>" offline="true" select="false" sourceInPoint="3003" sourceOutPoint="2703003" startPoint="96000" zOrder="-4">
          <videoFormat height="1080" pixelType="0" sampleSize="3003" timeScale="90000" width="1920"/>
        </videoClip>
        <videoClip endPoint="0" fileID="0" hue="0" id="31" lockedInTime="false" name="" offline="false" select="false" sourceInPoint="0" sourceOutPoint="0" startPoint="0" zOrder="0"/>
      </videoTrack>
      <audioTrack)");
}

// The video track, each clip and its format are asked in the writers'
// order; the format is asked whole before the test for completeness.
TEST(VideoWriting, TrackClipsAndFormatsAreAskedInTheWritersOrder) {
    sim::Session session;
    sim::VideoTrack& track = AddPicture(session);
    track.AddClip(30).EnsureFormat();
    track.AddClip(31);
    test::Harness harness;
    // The same list serves both clips, since GetVideoFormat is asked of clip 31 as well, although
    // it has none to give.
    const std::vector<std::string> clip = {
        "HostVideoClipSource.GetID()", "HostVideoClipSource.GetFileID()", "HostVideoClipSource.GetSourceInPoint()",
        "HostVideoClipSource.GetSourceDuration()", "HostVideoClipSource.GetStartPoint()",
        "HostVideoClipSource.GetHue()", "HostVideoClipSource.GetName()", "HostVideoClipSource.IsOffline()",
        "HostVideoClipSource.IsSelected()", "HostVideoClipSource.GetZOrder()", "HostVideoClipSource.IsLockedInTime()",
        "HostVideoClipSource.GetVideoFormat()"};
    std::vector<std::string> expected = {
        "HostVideoTrackSource.GetID()", "HostVideoTrackSource.IsSelected()", "HostVideoTrackSource.GetHeight()",
        "HostVideoTrackSource.GetHue()", "HostVideoTrackSource.IsMinimized()", "HostVideoTrackSource.GetName()",
        "HostVideoTrackSource.GetClipCount()", "HostVideoTrackSource.GetClip(0)"};
    expected.insert(expected.end(), clip.begin(), clip.end());
    // The five format calls fall between the two clips: the writer finishes clip 0 together with
    // its format before it fetches clip 1.
    expected.insert(expected.end(), {"HostVideoFormatSource.GetTimeScale()", "HostVideoFormatSource.GetSampleSize()",
                                     "HostVideoFormatSource.GetPixelType()", "HostVideoFormatSource.GetWidth()",
                                     "HostVideoFormatSource.GetHeight()", "HostVideoTrackSource.GetClip(1)"});
    expected.insert(expected.end(), clip.begin(), clip.end());
    EXPECT_EQ(harness.ExportCalls(session, {"HostVideo"}), expected);
}

// A zero in any one of time scale, sample size, width or height drops the whole videoFormat
// element, but the clip itself is still written.
TEST(VideoWriting, IncompleteFormatsAreLeftOut) {
    struct Case {
        int64_t timeScale;
        int64_t sampleSize;
        int32_t width;
        int32_t height;
    };
    // Each case zeroes exactly one field and leaves the rest at 1, so a check that forgot one of
    // the four would fail in its own case.
    for (const Case& c : {Case{0, 1, 1, 1}, Case{1, 0, 1, 1}, Case{1, 1, 0, 1}, Case{1, 1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.timeScale << " " << c.sampleSize << " " << c.width << " " << c.height);
        sim::Session session;
        sim::VideoFormat& format = AddPicture(session).AddClip(1).EnsureFormat();
        format.timeScale = c.timeScale;
        format.sampleSize = c.sampleSize;
        // Set to a nonzero value so that the pixel type can't be the cause of the omission.
        format.pixelType = 3;
        format.width = c.width;
        format.height = c.height;
        test::Harness harness;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        // Guards the next check: without it, an export that lost the clip altogether would pass as
        // well.
        EXPECT_NE(document->find("<videoClip "), std::string::npos);
        EXPECT_EQ(document->find("<videoFormat"), std::string::npos);
    }
}

// With no clips the track element still has its closing tag, because trackParameters is written
// inside it.
TEST(VideoWriting, TrackWithoutClipsHoldsItsParametersOnly) {
    sim::Session session;
    AddPicture(session);
    test::Harness harness;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(test::Slice(*document, "<videoTrack", "</videoTrack>"), R"(<videoTrack id="20" select="true">
        <trackParameters trackHeight="96" trackHue="0.75" trackMinimized="true">
          <name>Bühne &lt;Main&gt; &amp; "Cam"</name>
        </trackParameters>
      </videoTrack>)");
}

// Compares twice: the dump of the imported copy with the original's, and the second export with
// the first. The dump can reveal a field that neither export writes, which comparing the texts
// alone would miss.
TEST(VideoRoundTrip, EveryFieldSurvivesExportAndImport) {
    sim::Session original;
    test::PrepareForRoundTrip(original);
    // The index stays at its default here, since the export doesn't write it and an import without
    // it sets 0.
    sim::VideoTrack& picture = AddPicture(original);
    // The two clips differ in nearly every field, so a value carried over from the first to the
    // second would show in the dump.
    for (int32_t id : {30, 31}) {
        const bool first = id == 30;
        sim::VideoClip& clip = picture.AddClip(id);
        clip.fileId = first ? 3 : 4;
        // 6006000000 is beyond 32 bits. With the duration of 900000 it is written as an out point
        // of 6006900000, and reading subtracts the two again.
        clip.sourceInPoint = first ? 3003 : 6006000000;
        clip.sourceDuration = first ? 2700000 : 900000;
        clip.startPoint = first ? 96000 : -5;
        clip.hue = first ? 0.25 : 0.625;
        clip.name = first ? u"Totale 'A' & <B> 🎥 – é" : u"Nah \"Solo\"";
        clip.offline = first;
        clip.selected = !first;
        clip.zOrder = first ? 4 : -1;
        clip.lockedInTime = first;
        sim::VideoFormat& format = clip.EnsureFormat();
        format.timeScale = 90000;
        format.sampleSize = first ? 3003 : 8589934592;
        // Neither value is 0, because a pixel type of 0 is written as 0 but read back as 1 and so
        // wouldn't survive the trip.
        format.pixelType = first ? 5 : 1;
        format.width = 1920;
        format.height = first ? 1080 : 800;
    }
    sim::VideoTrack& titles = original.AddVideoTrack(21);
    titles.name = u"Titel 'Ü' 🎬";
    titles.hue = 0.0625;
    titles.height = 48;

    const test::RoundTrip trip = test::ExportImportExport(original);
    ASSERT_TRUE(trip.first);
    ASSERT_TRUE(trip.imported);
    EXPECT_EQ(trip.copyDump, original.Dump());
    EXPECT_EQ(trip.second, trip.first);
    // The streamed part is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(trip.leaks.empty()) << trip.leaks.front();
}

}  // namespace
}  // namespace vspl

// vmtx dump and vmtx info --json: what the host holds, as JSON.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/vmtx_command.h"

namespace vspl {
namespace {

using Json = nlohmann::json;
using test::Outcome;
using test::RunVmtx;
using test::ScratchFolder;

// Leaves gaps on purpose: the clip has no fades, the track no fader, and parameter 4 has a name
// but no value. The clip names file 9 while the list holds file 3 alone, so one file is unused and
// one clip has no file. The track id is the largest 32-bit unsigned number, and the name mixes a
// tab, quotes, an ampersand and a character beyond 16 bits.
constexpr char kSession[] = R"(<vmtx version="1.0">
  <session sampleRate="44100" duration="88200"><name>Tab	"quoted" &amp; 🎺</name>
    <tracks>
      <audioTrack id="4294967295">
        <trackParameters><name>Top</name></trackParameters>
        <effectsRack>
          <slot slotIndex="2">
            <component componentID="eq" name="EQ">
              <parameter index="1" parameterValue="0.3"/>
              <parameter index="4" name="named, never set"/>
              <presetChunkData>AAF/</presetChunkData>
            </component>
          </slot>
        </effectsRack>
        <audioClip id="7" fileID="9" hue="0.1"/>
      </audioTrack>
    </tracks>
  </session>
  <files><file id="3" absolutePath="/vmtx-none/a.wav"/></files>
</vmtx>
)";

// A value at a JSON pointer, "<absent>" where there is none.
struct Pointed {
    // Steps through object keys and array positions, for example /files/0/id for the id of the
    // first file.
    const char* pointer;
    Json expected;
};

// The fallback text is returned when the pointer leads nowhere. A key that is present with null
// therefore differs from a key that is absent, and a table can expect either one. The pointer is
// printed on failure because the values alone would not tell which row broke.
void ExpectValues(const Json& dump, const std::vector<Pointed>& cases) {
    for (const Pointed& test : cases) {
        EXPECT_EQ(dump.value(Json::json_pointer(test.pointer), Json("<absent>")), test.expected) << test.pointer;
    }
}

TEST(VmtxDump, GivesTheHostsValuesAsJson) {
    ScratchFolder folder;
    const std::string session = folder.Write("s.vmtx", kSession);
    const Outcome outcome = RunVmtx(folder, {"dump", session});
    // Stops here on failure and shows the command's own message, since parsing empty output would
    // throw instead.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Objects the session lacks, such as fadeIn, fader and metronome, keep their key with null.
    // Parameter 4, which has no value in the document, comes out as 0.0. The track id must stay
    // 4294967295 and not turn into -1. The preset chunk, written as AAF/ in the document, is shown
    // in hexadecimal.
    ExpectValues(Json::parse(outcome.out), {
        {"/name", "Tab\t\"quoted\" & \xF0\x9F\x8E\xBA"},
        {"/sampleRate", 44100},
        {"/files/0/id", 3},
        {"/files/0/path", "/vmtx-none/a.wav"},
        {"/tracks/0/id", 4294967295u},
        {"/tracks/0/clips/0/fileId", 9},
        {"/tracks/0/clips/0/hue", 0.1},
        {"/tracks/0/clips/0/fadeIn", nullptr},
        {"/tracks/0/effectsRack/slots/0/slotIndex", 2},
        {"/tracks/0/effectsRack/slots/0/component/parameters",
         Json::parse(R"([{"index": 1, "value": 0.3, "name": "", "safeDuringWrite": false},
                         {"index": 4, "value": 0.0, "name": "named, never set", "safeDuringWrite": false}])")},
        {"/tracks/0/effectsRack/slots/0/component/presetChunk", "00017f"},
        {"/tracks/0/fader", nullptr},
        {"/metronome", nullptr},
    });
}

// Compares the dumps as text, so order and number formatting must survive the round trip as well
// as the values.
TEST(VmtxDump, IsTheSameForADocumentAndItsRoundTrip) {
    ScratchFolder folder;
    const std::string example = std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx";
    const std::string copy = folder.Path("copy.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"roundtrip", example, copy}).status, 0);
    const Outcome first = RunVmtx(folder, {"dump", example});
    const Outcome second = RunVmtx(folder, {"dump", copy});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    // Equal dumps don't prove enough: a value lost in both imports would leave them equal. The
    // values below are therefore pinned one by one.
    const Json dump = Json::parse(first.out);
    // XML 1.0 can't hold the bell or escape characters, not even as character references, so this
    // value shows that they get through the document some other way. The byte pairs are U+0080 and
    // U+009F in UTF-8, and the last three bytes are the line separator U+2028.
    EXPECT_EQ(dump["properties"][3]["value"], "bell\a escape\x1B next\xC2\x80\xC2\x9F line\xE2\x80\xA8 end");
    EXPECT_EQ(dump["tempo"]["beatsPerMinute"], 123.5);
    EXPECT_EQ(dump["videoTracks"][0]["clips"][0]["format"]["width"], 1920);
}

// Where the document writes a word, the dump shows that word; the
// metronome's track is listed with the other tracks.
TEST(VmtxDump, UsesTheDocumentsWords) {
    ScratchFolder folder;
    const Outcome outcome = RunVmtx(folder, {"dump", std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Track 4 carries a metronome key while track 3 must not have one at all, which is why its row
    // expects the absent text and not false or null.
    ExpectValues(Json::parse(outcome.out), {
        {"/channelType", "fivePointOne"},
        {"/tracks/0/kind", "masterTrack"},
        {"/tracks/1/kind", "busTrack"},
        {"/tracks/2/kind", "audioTrack"},
        {"/tracks/2/channelType", "stereo"},
        {"/tracks/2/clips/0/fadeIn/type", "cosine"},
        {"/tracks/2/clips/0/fadeIn/shape", 3},
        {"/tracks/2/clips/0/fadeIn/crossFadeLinkType", "linkedAsymmetric"},
        {"/tracks/2/clips/0/fadeOut/type", "log"},
        {"/tracks/2/clips/0/stretch/mode", "rendered"},
        {"/tracks/2/clips/0/stretch/type", "solo"},
        {"/tracks/2/clips/0/stretch/quality", "medium"},
        {"/tracks/4/kind", "metronomeTrack"},
        {"/tracks/4/metronome", true},
        {"/tracks/3/metronome", "<absent>"},
        {"/metronome/trackId", 0},
        {"/metronome/soundSet", "kit"},
        {"/metronome/pattern", Json::parse(R"(["downBeat", "upBeat", "subdivision", "upBeat", "none"])")},
        {"/timeFormat/code", "timeFormatTimeCode"},
        {"/timeFormat/timeCodeFrameRate", 60},
    });
    // A code the document has no word for stays a number.
    const std::string odd = folder.Write("odd.vmtx", R"(<vmtx><session><tracks><audioTrack id="1">
<audioClip id="2"><clipStretch stretchMode="7"/></audioClip></audioTrack></tracks></session></vmtx>)");
    // The code 7 comes out as a JSON number, so a reader can tell it by its type from the words
    // used for known codes.
    const Json oddDump = Json::parse(RunVmtx(folder, {"dump", odd}).out);
    EXPECT_EQ(oddDump["tracks"][0]["clips"][0]["stretch"]["mode"], 7);
}

TEST(VmtxInfo, JsonGivesTheSummary) {
    ScratchFolder folder;
    const std::string session = folder.Write("s.vmtx", kSession);
    const Outcome outcome = RunVmtx(folder, {"info", "--json", session});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Json summary = Json::parse(outcome.out);
    // 88200 samples at 44100 a second make exactly 2 seconds.
    EXPECT_EQ(summary["durationSeconds"], 2.0);
    EXPECT_EQ(summary["files"], Json::parse(R"([{"id": 3, "path": "/vmtx-none/a.wav", "mediaHandler": "",
                                                   "missing": true}])"));
    EXPECT_EQ(summary["tracks"][0]["effects"], Json::parse(R"([{"name": "EQ", "bypassed": false}])"));
    // The one clip names file 9, so file 3 is used by nobody, and the same clip appears below
    // among those that name no file.
    EXPECT_EQ(summary["unusedFiles"], Json::parse("[3]"));
    EXPECT_EQ(summary["clipsNamingNoFile"],
              Json::parse(R"([{"video": false, "trackId": 4294967295, "clipId": 7, "fileId": 9}])"));
    EXPECT_EQ(summary["messages"], Json::array());
    // The key is left out without --clips, not given as an empty list, which would read as a track
    // without clips.
    EXPECT_FALSE(summary["tracks"][0].contains("clipList"));
    const Json clips = Json::parse(RunVmtx(folder, {"info", session, "--json", "--clips"}).out);
    // Points the clip never set are reported as -1, and the duration as 0.
    EXPECT_EQ(clips["tracks"][0]["clipList"], Json::parse(R"([{"id": 7, "name": "", "fileId": 9, "startPoint": -1,
                                                              "sourceInPoint": -1, "sourceDuration": 0}])"));
}

// Clips per track only with --clips; a long media list folded.
TEST(VmtxInfo, ListsClipsOnlyWhenAskedAndFoldsALongMediaList) {
    ScratchFolder folder;
    std::string files;
    // Writes 24 small files and leaves out number 24. That one lies beyond the ten entries the
    // plain listing shows, so it tests that a folded file still counts as missing.
    for (int id = 1; id <= 25; ++id) {
        files += "<file id=\"" + std::to_string(id) + "\" absolutePath=\"" +
                 (id == 24 ? std::string("/vmtx-none/gone.wav") : folder.Write("m" + std::to_string(id), "x")) + "\"/>";
    }
    // Clip 7 runs from 10 to 970 in its source, which gives the 960 samples expected below. The
    // other two clips set no points and show the defaults.
    const std::string session = folder.Write("s.vmtx", R"(<vmtx><session><tracks><audioTrack id="3">
<audioClip id="7" fileID="1" name="Take &quot;1&quot;" startPoint="48000" sourceInPoint="10" sourceOutPoint="970"/>
<audioClip id="8" fileID="2"/></audioTrack><videoTrack id="5"><videoClip id="9" fileID="3"/></videoTrack>
</tracks></session><files>)" + files + "</files></vmtx>");
    const Outcome plain = RunVmtx(folder, {"info", session});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // Ten of the 25 files are listed, which leaves 15. The text runs on into the first track line,
    // so nothing may be printed between the two.
    EXPECT_THAT(plain.out, ::testing::HasSubstr("\n  10 \"" + folder.Path("m10") + "\"\n  ... 15 more, 1 of them missing "
                                                "(vmtx media lists every file)\nTrack audio 3 "));
    // Four leading spaces and a space after the word match the lines for single clips but not the
    // indented "clips:" summary, which may appear without the option.
    EXPECT_THAT(plain.out, ::testing::Not(::testing::HasSubstr("    clip ")));
    const Outcome clips = RunVmtx(folder, {"info", "--clips", session});
    EXPECT_THAT(clips.out, ::testing::HasSubstr("  clips: 2, using files 1, 2\n"
                                                "    clip 7 \"Take \\\"1\\\"\": file 1, at 48000, 960 samples from 10\n"
                                                "    clip 8: file 2, at -1, 0 samples from -1\n"));
    // A single clip is counted in the singular, and a video clip is listed in the same form as an
    // audio clip.
    EXPECT_THAT(clips.out, ::testing::HasSubstr(": 1 clip, using file 3\n    clip 9: file 3, at -1, 0 samples from -1\n"));
}

}  // namespace
}  // namespace vspl

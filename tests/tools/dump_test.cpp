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

TEST(VmtxDump, GivesTheHostsValuesAsJson) {
    ScratchFolder folder;
    const std::string session = folder.Write("s.vmtx", kSession);
    const Outcome outcome = RunVmtx(folder, {"dump", session});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    const Json dump = Json::parse(outcome.out);
    struct Case {
        const char* pointer;
        Json expected;
    };
    const std::vector<Case> cases = {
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
    };
    for (const Case& test : cases) {
        EXPECT_EQ(dump.value(Json::json_pointer(test.pointer), Json("<absent>")), test.expected) << test.pointer;
    }
}

TEST(VmtxDump, IsTheSameForADocumentAndItsRoundTrip) {
    ScratchFolder folder;
    const std::string example = std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx";
    const std::string copy = folder.Path("copy.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"roundtrip", example, copy}).status, 0);
    const Outcome first = RunVmtx(folder, {"dump", example});
    const Outcome second = RunVmtx(folder, {"dump", copy});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    const Json dump = Json::parse(first.out);
    EXPECT_EQ(dump["properties"][3]["value"], "bell\a escape\x1B next\xC2\x80\xC2\x9F line\xE2\x80\xA8 end");
    EXPECT_EQ(dump["tempo"]["beatsPerMinute"], 123.5);
    EXPECT_EQ(dump["videoTracks"][0]["clips"][0]["format"]["width"], 1920);
}

TEST(VmtxInfo, JsonGivesTheSummary) {
    ScratchFolder folder;
    const std::string session = folder.Write("s.vmtx", kSession);
    const Outcome outcome = RunVmtx(folder, {"info", "--json", session});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Json summary = Json::parse(outcome.out);
    EXPECT_EQ(summary["durationSeconds"], 2.0);
    EXPECT_EQ(summary["files"], Json::parse(R"([{"id": 3, "path": "/vmtx-none/a.wav", "mediaHandler": "",
                                                   "missing": true}])"));
    EXPECT_EQ(summary["tracks"][0]["effects"], Json::parse(R"([{"name": "EQ", "bypassed": false}])"));
    EXPECT_EQ(summary["unusedFiles"], Json::parse("[3]"));
    EXPECT_EQ(summary["clipsNamingNoFile"],
              Json::parse(R"([{"video": false, "trackId": 4294967295, "clipId": 7, "fileId": 9}])"));
    EXPECT_EQ(summary["messages"], Json::array());
}

}  // namespace
}  // namespace vspl

// vmtx check on small documents, one for each kind of finding.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/vmtx_command.h"
#include "tests/support/files.h"

namespace vspl {
namespace {

using ::testing::HasSubstr;
using test::Outcome;
using test::RunVmtx;
using test::ScratchFolder;

struct Case {
    const char* what;
    const char* document;
    const char* findings;  // standard output, with FILE for the document's path
    int status;
};

const Case kCases[] = {
    {"a document without findings",
     R"(<vmtx><session><tracks>
  <audioTrack id="3"><trackAudioParameters audioChannelType="stereo"/>
    <audioClip id="7" fileID="2" sourceInPoint="0" sourceOutPoint="100" crossFadeHeadClipID="-1">
      <fadeIn startPoint="0" endPoint="100"/>
      <channelMap><channel index="1" sourceIndex="-1"/></channelMap>
    </audioClip>
  </audioTrack></tracks>
  <clipGroups><clipGroup id="1"><item trackID="3" clipID="7"/></clipGroup></clipGroups>
</session><files><file id="2"/></files></vmtx>)",
     "", 0},
    {"a clip that names a file the files section lacks",
     R"(<vmtx><session><tracks>
  <audioTrack id="3"><trackParameters><name>Drums</name></trackParameters><audioClip id="7" fileID="9"/></audioTrack>
  <videoTrack id="5"><videoClip id="8" fileID="2"/></videoTrack>
</tracks></session><files><file id="2"/></files></vmtx>)",
     "FILE: error: track 3 \"Drums\" / clip 7 names media file 9, which the files section lacks\n", 1},
    {"ids given twice: tracks, clips, files and ports",
     R"(<vmtx><session><tracks>
  <audioTrack id="3"><audioClip id="7" fileID="1"/></audioTrack>
  <audioTrack id="3"/>
  <busTrack id="4"><audioClip id="9" fileID="1"/></busTrack>
  <videoTrack id="4"><videoClip id="7" fileID="1"/></videoTrack>
</tracks></session>
<files><file id="1"/><file id="1"/></files>
<audioDevice><inputPort id="1"/><inputPort id="1"/><outputPort id="1"/></audioDevice></vmtx>)",
     "FILE: error: track id 3 is given 2 times\n"
     "FILE: error: track id 4 is given 2 times\n"
     "FILE: error: media file id 1 is given 2 times\n"
     "FILE: error: clip id 7 is given 2 times\n"
     "FILE: error: input port id 1 is given 2 times\n",
     1},
    {"clip-group members that name no clip",
     R"(<vmtx><session><tracks><audioTrack id="3"><audioClip id="7" fileID="1"/></audioTrack></tracks>
<clipGroups><clipGroup id="40"><name>Chorus</name>
  <item trackID="3" clipID="7"/><item trackID="3" clipID="8"/><item trackID="6" clipID="7"/>
</clipGroup></clipGroups></session><files><file id="1"/></files></vmtx>)",
     "FILE: error: clip group 40 \"Chorus\" names clip 8 on track 3, which that track does not hold\n"
     "FILE: error: clip group 40 \"Chorus\" names clip 7 on track 6, which the session lacks\n",
     1},
    {"cross-fade partners that name no clip",
     R"(<vmtx><session><tracks><audioTrack id="3">
  <audioClip id="7" fileID="1" crossFadeHeadClipID="8" crossFadeTailClipID="11"/>
  <audioClip id="8" fileID="1" crossFadeHeadClipID="-1" crossFadeTailClipID="7"/>
</audioTrack></tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE: error: track 3 \"\" / clip 7: the cross-fade tail names clip 11, which no track holds\n", 1},
    {"a source out point before the in point",
     R"(<vmtx><session><tracks>
  <audioTrack id="3"><audioClip id="7" fileID="1" sourceInPoint="500" sourceOutPoint="200"/></audioTrack>
  <videoTrack id="5"><videoClip id="8" fileID="1" sourceInPoint="10" sourceOutPoint="9"/></videoTrack>
</tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE: error: track 3 \"\" / clip 7: the source out point lies 300 samples before the in point\n"
     "FILE: error: video track 5 \"\" / clip 8: the source out point lies 1 samples before the in point\n",
     1},
    {"fades longer than their clip or ending before they start",
     R"(<vmtx><session><tracks><audioTrack id="3">
  <audioClip id="7" fileID="1" sourceInPoint="0" sourceOutPoint="480">
    <fadeIn startPoint="0" endPoint="960"/><fadeOut startPoint="400" endPoint="480"/>
  </audioClip>
  <audioClip id="8" fileID="1" sourceInPoint="0" sourceOutPoint="480"><fadeOut startPoint="400" endPoint="300"/></audioClip>
</audioTrack></tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE: error: track 3 \"\" / clip 7: the fade-in (960 samples) is longer than the clip (480 samples)\n"
     "FILE: error: track 3 \"\" / clip 8: the fade-out ends before it starts (400 to 300)\n",
     1},
    {"channel map entries beyond the track's channels warn, source channels below -1 are errors",
     R"(<vmtx><session><tracks>
  <audioTrack id="3"><trackAudioParameters audioChannelType="mono"/>
    <audioClip id="7" fileID="1"><channelMap><channel index="0" sourceIndex="0"/><channel index="1" sourceIndex="1"/></channelMap></audioClip>
  </audioTrack>
  <audioTrack id="4"><audioClip id="8" fileID="1"><channelMap><channel index="5" sourceIndex="0"/></channelMap></audioClip></audioTrack>
</tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE: warning: track 3 \"\" / clip 7: the channel map sets channel 1, but its track has 1 channel\n", 0},
    {"a source channel below -1",
     R"(<vmtx><session><tracks><audioTrack id="3">
  <audioClip id="7" fileID="1"><channelMap><channel index="0" sourceIndex="-2"/></channelMap></audioClip>
</audioTrack></tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE: error: track 3 \"\" / clip 7: channel 0 takes source channel -2\n", 1},
    {"schema findings come first, with line and column",
     R"(<vmtx><session>
  <tracks><audioTrack id="3" select="1"><audioClip id="7" fileID="9"/></audioTrack></tracks>
</session></vmtx>)",
     "FILE:2:41: error: value '1' not in enumeration\n"
     "FILE: error: track 3 \"\" / clip 7 names media file 9, which the files section lacks\n",
     1},
    {"a document the plug-in cannot import", "<session/>",
     "FILE:1:11: error: the root element is 'session', not 'vmtx'\n"
     "FILE: error: the plug-in cannot import the document\n",
     1},
};

TEST(VmtxCheck, ReportsEachKindOfFindingAndExitsOneOnErrors) {
    for (const Case& check : kCases) {
        ScratchFolder folder;
        const std::string path = folder.Write("session.vmtx", check.document);
        const Outcome outcome = RunVmtx(folder, {"check", path});
        EXPECT_EQ(outcome.out, std::regex_replace(check.findings, std::regex("FILE"), path)) << check.what;
        EXPECT_EQ(outcome.status, check.status) << check.what << "\n" << outcome.err;
    }
}

TEST(VmtxCheck, PrintsFindingsAsJson) {
    ScratchFolder folder;
    const std::string path = folder.Write("session.vmtx", R"(<vmtx><session>
<tracks><audioTrack id="3" select="yes"><audioClip id="7"/></audioTrack></tracks></session></vmtx>)");
    const Outcome outcome = RunVmtx(folder, {"check", "--json", path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, R"([
  {
    "severity": "error",
    "file": ")" + path + R"(",
    "line": 2,
    "column": 41,
    "message": "value 'yes' not in enumeration"
  },
  {
    "severity": "warning",
    "file": ")" + path + R"(",
    "message": "track 3 \"\" / clip 7 names no media file"
  }
]
)");
    const Outcome clean = RunVmtx(folder, {"check", "--json", std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"});
    EXPECT_EQ(clean.status, 0) << "the example has warnings only";
    EXPECT_THAT(clean.out, HasSubstr("\"severity\": \"warning\""));
}

TEST(VmtxCheck, WrongUseExitsTwoAndAMissingFileOne) {
    ScratchFolder folder;
    const std::string path = folder.Write("session.vmtx", "<vmtx/>");
    for (const std::vector<std::string>& use :
         std::vector<std::vector<std::string>>{{"check"}, {"check", path, path}, {"check", "--frob", path}}) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        EXPECT_EQ(outcome.out, "");
    }
    const Outcome missing = RunVmtx(folder, {"check", folder.Path("none.vmtx")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot read " + folder.Path("none.vmtx")));
}

// The schema is found beside vmtx; another one can be named.
TEST(VmtxCheck, UsesTheNamedSchema) {
    ScratchFolder folder;
    const std::string path = folder.Write("session.vmtx", "<vmtx/>");
    const std::string strict = folder.Write("strict.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="vmtx"><xs:complexType><xs:attribute name="version" use="required"/></xs:complexType></xs:element>
</xs:schema>)");
    EXPECT_EQ(RunVmtx(folder, {"check", path}).status, 0);
    const Outcome outcome = RunVmtx(folder, {"check", "--schema", strict, path});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_THAT(outcome.out, HasSubstr(path + ":1:8: error: missing required attribute 'version'"));
    const Outcome broken = RunVmtx(folder, {"check", "--schema", folder.Write("broken.xsd", "<xs:schema"), path});
    EXPECT_EQ(broken.status, 1);
    EXPECT_THAT(broken.out, HasSubstr(folder.Path("broken.xsd") + ":"));
}

}  // namespace
}  // namespace vspl

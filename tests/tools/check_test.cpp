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

// One document with the exact output and exit status that vmtx check must give for it. The output
// is compared as a whole, so an extra, missing or reordered finding fails the case.
struct Case {
    const char* what;
    const char* document;
    const char* findings;  // standard output, with FILE for the document's path
    // 1 as soon as one finding is an error, 0 for no findings or for warnings alone.
    int status;
};

// Findings with a line and column come before those that give FILE alone, and the column lies just
// past the element's start tag: with select="1", two spaces, 8 characters for tracks and 30 for
// audioTrack make 40, hence 41. Ids are counted by kind: clip 7 on an audio and on a video track
// clashes, while input port 1 and output port 1 do not. A cross-fade partner or source channel of
// -1 gives no finding. An endPoint of 140 draws no warning because 100 + 50 - 10 is 140; 200 does.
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
     "FILE:2:41: error: audioTrack attribute select=\"1\": it takes true or false\n"
     "FILE: error: track 3 \"\" / clip 7 names media file 9, which the files section lacks\n",
     1},
    {"misspelled elements and attributes warn with the nearest known name; names in a namespace do not",
     R"(<vmtx xmlns:x="urn:x"><session><tracks><audioTrack id="3">
  <audioClp id="9"/><fadeIn/><zzz/><x:later/>
  <audioClip id="7" fileID="1" startPiont="5" STARTPOINT="6" x:note="n" crossFadeHeadClipID="-1" crossFadeTailClipID="-1"/>
</audioTrack></tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE:2:21: warning: element audioClp is not one the reader knows; it is skipped with all it holds"
     " (did you mean audioClip?)\n"
     "FILE:2:36: warning: element zzz is not one the reader knows; it is skipped with all it holds\n"
     "FILE:3:124: warning: audioClip attribute startPiont is not one the reader knows; it is ignored"
     " (did you mean startPoint?)\n"
     "FILE:3:124: warning: audioClip attribute STARTPOINT is not one the reader knows; it is ignored"
     " (did you mean startPoint?)\n",
     0},
    {"attributes the reader reads but does not use",
     R"(<vmtx><session><tracks>
  <audioTrack id="3">
    <audioClip id="7" fileID="1" startPoint="100" sourceInPoint="10" sourceOutPoint="50" endPoint="140"/>
    <audioClip id="8" fileID="1" startPoint="100" sourceInPoint="10" sourceOutPoint="50" endPoint="200"/>
  </audioTrack>
  <videoTrack id="5"><videoClip id="9" fileID="1" looped="false" clipAutoCrossfade="true"/></videoTrack>
</tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE:4:106: warning: audioClip attribute endPoint is read but not used: the clip ends at 140"
     " (startPoint + sourceOutPoint - sourceInPoint), not 200\n"
     "FILE:6:92: warning: videoClip attribute looped is read but not used: a video clip does not loop\n"
     "FILE:6:92: warning: videoClip attribute clipAutoCrossfade is read but not used: a video clip has no"
     " cross-fades\n",
     0},
    {"values the reader cannot read name the attribute, the element and what it takes",
     R"(<vmtx><session><tracks><audioTrack id="3">
  <audioClip id="7" fileID="1" startPoint="96O00" looped="yes" hue="x">
    <clipStretch stretchMode="fast"/><fadeIn type="exp"/>
  </audioClip>
</audioTrack></tracks></session><files><file id="1"/></files></vmtx>)",
     "FILE:2:72: error: audioClip attribute startPoint=\"96O00\": it takes a whole number\n"
     "FILE:2:72: error: audioClip attribute looped=\"yes\": it takes true or false\n"
     "FILE:2:72: error: audioClip attribute hue=\"x\": it takes a decimal number\n"
     "FILE:3:38: error: clipStretch attribute stretchMode=\"fast\": it takes off, realtime or rendered or"
     " a whole number from 0 to 4294967295\n"
     "FILE:3:58: error: fadeIn attribute type=\"exp\": it takes log, cosine or linear\n",
     1},
    {"names with tabs and line feeds are escaped, one finding a line",
     "<vmtx><session><tracks><audioTrack id=\"3\"><trackParameters><name>Dr\tums\n&#xD;\"1\"</name>"
     "</trackParameters><audioClip id=\"7\" fileID=\"9\"/></audioTrack></tracks>"
     "<clipGroups><clipGroup id=\"4\"><name>a\tb</name><item trackID=\"3\" clipID=\"8\"/></clipGroup></clipGroups>"
     "</session></vmtx>",
     "FILE: error: track 3 \"Dr\\tums\\n\\r\\\"1\\\"\" / clip 7 names media file 9, which the files section lacks\n"
     "FILE: error: clip group 4 \"a\\tb\" names clip 8 on track 3, which that track does not hold\n",
     1},
    {"a document the plug-in cannot import", "<session/>",
     "FILE:1:11: error: the root element is 'session', not 'vmtx'\n"
     "FILE: error: the plug-in cannot import the document\n",
     1},
};

// Runs the command once for each row of kCases. The row's description goes into the failure
// messages, since the same two checks serve every row.
TEST(VmtxCheck, ReportsEachKindOfFindingAndExitsOneOnErrors) {
    for (const Case& check : kCases) {
        // A new folder for each case keeps one case's document and captured output away from the
        // next.
        ScratchFolder folder;
        const std::string path = folder.Write("session.vmtx", check.document);
        const Outcome outcome = RunVmtx(folder, {"check", path});
        // The scratch path is known only at run time, so it replaces FILE here. The pattern is
        // case-sensitive and leaves "media file" in the messages alone.
        EXPECT_EQ(outcome.out, std::regex_replace(check.findings, std::regex("FILE"), path)) << check.what;
        // Standard error is shown with a wrong status because a document that cannot be read is
        // reported there, not among the findings.
        EXPECT_EQ(outcome.status, check.status) << check.what << "\n" << outcome.err;
    }
}

// Covers both shapes of a JSON finding: one from the schema with line and column, and one about
// the session with ids in their place.
TEST(VmtxCheck, PrintsFindingsAsJson) {
    ScratchFolder folder;
    const std::string path = folder.Write("session.vmtx", R"(<vmtx><session>
<tracks><audioTrack id="3" select="yes"><audioClip id="7"/></audioTrack></tracks></session></vmtx>)");
    const Outcome outcome = RunVmtx(folder, {"check", "--json", path});
    EXPECT_EQ(outcome.status, 1);
    // The text is compared byte for byte, so key order, indentation and the final line feed count.
    // The path goes in as it is, which holds while the scratch path has no character that JSON
    // escapes.
    EXPECT_EQ(outcome.out, R"([
  {
    "severity": "error",
    "file": ")" + path + R"(",
    "line": 2,
    "column": 41,
    "code": "bad-value",
    "message": "audioTrack attribute select=\"yes\": it takes true or false"
  },
  {
    "severity": "warning",
    "file": ")" + path + R"(",
    "code": "no-media-file",
    "ids": {
      "track": 3,
      "clip": 7
    },
    "message": "track 3 \"\" / clip 7 names no media file"
  }
]
)");
    // Warnings without errors exit with 0 in JSON form too. The search for a warning shows that
    // the list was not simply empty.
    const Outcome clean = RunVmtx(folder, {"check", "--json", std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx"});
    EXPECT_EQ(clean.status, 0) << "the example has warnings only";
    EXPECT_THAT(clean.out, HasSubstr("\"severity\": \"warning\""));
}

// --strict makes the warnings about names errors, and only those.
TEST(VmtxCheck, StrictMakesNameWarningsErrors) {
    ScratchFolder folder;
    // Gives findings of four kinds: an unknown element, an unknown attribute, an attribute that is
    // read but not used, and clips without media. A missing fileID and a fileID of -1 count alike
    // as no media file.
    const std::string path = folder.Write("session.vmtx", R"(<vmtx><session><tracks><audioTrack id="3">
<audioClp/><audioClip id="7" startPiont="1"/></audioTrack>
<videoTrack id="4"><videoClip id="8" fileID="-1" looped="true"/></videoTrack></tracks></session></vmtx>)");
    // Without the option the same document passes, so the status 1 below comes from --strict
    // alone.
    const Outcome lenient = RunVmtx(folder, {"check", path});
    EXPECT_EQ(lenient.status, 0) << lenient.out;
    // The option stands after the path here and before it in other tests; both orders must work.
    const Outcome strict = RunVmtx(folder, {"check", path, "--strict"});
    EXPECT_EQ(strict.status, 1);
    // The first three findings turn into errors, the unused looped attribute among them, while the
    // two about missing media stay warnings. Columns point past the tag again: the 11 characters
    // of the audioClp element give 12, and the 34 of audioClip after them give 46.
    EXPECT_EQ(strict.out, path + ":2:12: error: element audioClp is not one the reader knows; it is skipped with all it "
                                 "holds (did you mean audioClip?)\n" +
                              path + ":2:46: error: audioClip attribute startPiont is not one the reader knows; it is "
                                     "ignored (did you mean startPoint?)\n" +
                              path + ":3:65: error: videoClip attribute looped is read but not used: a video clip does "
                                     "not loop\n" +
                              path + ": warning: track 3 \"\" / clip 7 names no media file\n" + path +
                              ": warning: video track 4 \"\" / clip 8 names no media file\n");
}

// A document that is not well-formed: one line on standard error, where the
// parse stopped, and nothing from the import.
TEST(VmtxCheck, ReportsAParseFailureOnceOnStandardError) {
    ScratchFolder folder;
    const std::string path = folder.Write("session.vmtx", "<vmtx><session>\n<tracks></track>");
    // Neither option may change where or how a parse failure is reported.
    for (const char* format : {"--json", "--strict"}) {
        const Outcome outcome = RunVmtx(folder, {"check", format, path});
        EXPECT_EQ(outcome.status, 1);
        // Equality, not a search: a second message, such as one from the import, would fail here.
        EXPECT_EQ(outcome.err, path + ":2:11: error: expected end of tag 'tracks'\n") << format;
        // With --json the output is an empty array rather than nothing, so a program that parses
        // it still gets valid JSON.
        EXPECT_EQ(outcome.out, std::string(format) == "--json" ? "[]\n" : "");
    }
}

// Every session the generator writes passes the check, whatever its size and seed.
TEST(VmtxCheck, GeneratedSessionsPass) {
    ScratchFolder folder;
    // Size and seed are strings because they go straight onto the command line. The first entry
    // spells out std::pair so that the bare braces after it take the same type.
    for (const auto& [megabytes, seed] : {std::pair{"0.05", "1"}, {"0.3", "7"}, {"1", "42"}}) {
        // The seed in the name gives each session its own file in the shared folder.
        const std::string path = folder.Path(std::string("generated-") + seed + ".vmtx");
        // Stops the test when generation fails, since there would be no session to check.
        ASSERT_EQ(RunVmtx(folder, {"generate", path, megabytes, seed}).status, 0);
        // With --strict, a name the reader does not know also fails the run. Warnings that stay
        // warnings are still allowed, as they leave the status at 0.
        const Outcome outcome = RunVmtx(folder, {"check", "--strict", path});
        EXPECT_EQ(outcome.status, 0) << megabytes << " MB, seed " << seed;
        // Looks for the word anywhere in the output, whatever the finding. The failure message is
        // cut to 2000 characters, which keeps a long list of findings readable.
        EXPECT_EQ(outcome.out.find("error"), std::string::npos) << outcome.out.substr(0, 2000);
    }
}

// Separates the two failing statuses: 2 when the command line itself is wrong, 1 when it is well
// formed but the file cannot be read.
TEST(VmtxCheck, WrongUseExitsTwoAndAMissingFileOne) {
    ScratchFolder folder;
    // This document passes the check, so a status of 2 can only come from the arguments.
    const std::string path = folder.Write("session.vmtx", "<vmtx/>");
    // In turn: no path, one path too many, and an unknown option.
    for (const std::vector<std::string>& use :
         std::vector<std::vector<std::string>>{{"check"}, {"check", path, path}, {"check", "--frob", path}}) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        // Wrong use leaves standard output empty, so a caller that reads findings from it gets
        // none.
        EXPECT_EQ(outcome.out, "");
    }
    // The name lies inside the scratch folder, but nothing was written under it.
    const Outcome missing = RunVmtx(folder, {"check", folder.Path("none.vmtx")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot read " + folder.Path("none.vmtx")));
}

// The schema is found beside vmtx; another one can be named.
TEST(VmtxCheck, UsesTheNamedSchema) {
    ScratchFolder folder;
    // An empty root satisfies the default schema but lacks the version attribute that the schema
    // below requires, so the two schemas give different results for the same document.
    const std::string path = folder.Write("session.vmtx", "<vmtx/>");
    const std::string strict = folder.Write("strict.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="vmtx"><xs:complexType><xs:attribute name="version" use="required"/></xs:complexType></xs:element>
</xs:schema>)");
    // The baseline for the next run: without --schema the document has no errors.
    EXPECT_EQ(RunVmtx(folder, {"check", path}).status, 0);
    const Outcome outcome = RunVmtx(folder, {"check", "--schema", strict, path});
    EXPECT_EQ(outcome.status, 1);
    // The column is 8, just past the 7 characters of the document's only tag.
    EXPECT_THAT(outcome.out, HasSubstr(path + ":1:8: error: missing required attribute 'version'"));
    // This schema breaks off inside its first tag and cannot be parsed. The document is the one
    // that passed above, so the status 1 is due to the schema.
    const Outcome broken = RunVmtx(folder, {"check", "--schema", folder.Write("broken.xsd", "<xs:schema"), path});
    EXPECT_EQ(broken.status, 1);
    // The finding names the schema file, not the document. Only the path and its colon are
    // compared, which leaves position and wording free.
    EXPECT_THAT(broken.out, HasSubstr(folder.Path("broken.xsd") + ":"));
}

}  // namespace
}  // namespace vspl

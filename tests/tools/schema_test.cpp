// The schema of the format against documents the reader accepts and
// documents whose meaning the reader would lose or refuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"
#include "tests/support/schema.h"

namespace vspl {
namespace {

using ::testing::HasSubstr;
using test::Harness;
using test::SchemaFindings;
using test::ScratchFolder;

// A row goes through both the importer and the schema, so it belongs here only if the two agree on
// it.
struct Accepted {
    // Printed when the row fails, as the table gives rows no other name.
    const char* what;
    const char* document;
};

// Each document imports, and follows the schema.
const Accepted kAccepted[] = {
    {"an empty root", "<vmtx/>"},
    {"a document type without declarations", "<!DOCTYPE vmtx>\n<vmtx version=\"1.0\"><session/></vmtx>"},
    {"XML 1.1 with character references of control characters",
     R"(<?xml version="1.1" encoding="UTF-8"?>
<vmtx><session><properties><property key="bell&#x1;">a&#x7;b&#x85;</property></properties></session></vmtx>)"},
    {"sections and children in any order",
     R"(<vmtx>
  <files><file id="2" absolutePath="/a.wav"/></files>
  <session>
    <properties/>
    <tracks>
      <audioTrack id="3">
        <audioClip id="7" fileID="2">
          <channelMap><channel index="0" sourceIndex="1"/></channelMap>
          <fadeOut startPoint="0" endPoint="10"/>
          <take sourceInPoint="5"/>
          <fadeIn startPoint="0" endPoint="10"/>
        </audioClip>
        <trackParameters><name>A</name></trackParameters>
      </audioTrack>
    </tracks>
    <name>S</name>
  </session>
</vmtx>)"},
    {"unknown elements anywhere, with or without a namespace, holding known names the reader skips",
     R"(<vmtx>
  <future><tracks><audioTrack id="1" select="1"><name><b/></name></audioTrack></tracks></future>
  <session>
    <x:later xmlns:x="urn:later"><name>n</name></x:later>
    <tracks><busTrack id="2"><newThing a="b"/></busTrack></tracks>
  </session>
  <files><file id="1"><inner/></file></files>
</vmtx>)"},
    {"unknown attributes, also on text elements",
     R"(<vmtx build="9"><session flavour="x"><name lang="de">N</name>
  <xmpMetadata kind="rdf">packet</xmpMetadata>
  <properties><property key="k" extra="1">v</property></properties>
  <tracks><masterTrack id="1"><effectsRack><slot slotIndex="0"><component>
    <presetChunkData encoding="b64">AAF/gA==</presetChunkData></component></slot></effectsRack></masterTrack></tracks>
</session></vmtx>)"},
    {"older forms: the clip name, linear fades, and volume, mute and the panner read without effect",
     R"(<vmtx><session><tracks><audioTrack id="3">
  <trackAudioParameters volume="0.5" mute="true" solo="1" monitoring="0">
    <trackPanner panLeftRight="-0.5" angle="30"><fivePointOneLFE enabled="true" gain="-3"/></trackPanner>
  </trackAudioParameters>
  <audioClip id="2"><fadeIn type="linear"/></audioClip>
  <clip id="1" fileID="4294967295"/>
</audioTrack></tracks></session></vmtx>)"},
    {"value forms the reader reads: comma decimals, exponents, codes as numbers",
     R"(<vmtx><session>
  <sessionState><timeFormatState timeFormat="13" beatsPerMinute="120,5" timeCodeNTSC="1"/>
    <mixingOptionState panPower="-3e0"/></sessionState>
  <tracks><audioTrack id="3"><trackParameters trackHue=",25"/>
    <audioClip id="1" hue="-inf"><clipStretch stretchMode="2" stretchType="solo" stretchQuality="0"/></audioClip>
  </audioTrack></tracks>
  <metronome enabled="false" soundSet="tabla" pattern="downBeat upBeat "/>
</session></vmtx>)"},
};

TEST(Schema, AcceptsWhatTheReaderReads) {
    for (const Accepted& accepted : kAccepted) {
        // A new harness and session for each row keep messages and host values of one document out
        // of the next.
        Harness harness;
        sim::Session session;
        // An expectation, not an assertion: a row that fails to import is still held against the
        // schema, and the rows after it still run.
        EXPECT_TRUE(harness.Import(session, accepted.document)) << accepted.what;
        // Write returns the path of the new file, which is what SchemaFindings takes; an empty
        // string means no findings.
        EXPECT_EQ(SchemaFindings(harness.folder.Write("document.vmtx", accepted.document)), "") << accepted.what;
    }
}

// The schema without its wildcards: every element and attribute must then
// have a declaration of its own.
std::string ClosedSchema(const ScratchFolder& folder) {
    // The schema is edited as text, so both replacements depend on its exact spelling. Where a
    // pattern matches nothing, regex_replace returns the text unchanged and the wildcard stays
    // open.
    std::string schema = test::ReadFile(VMTX_SCHEMA_PATH);
    // With the attribute wildcard gone, an attribute that is not declared becomes an error instead
    // of being skipped.
    schema = std::regex_replace(schema, std::regex(R"(<xs:anyAttribute processContents="skip"/>)"), "");
    // Under "lax" an element without a declaration passes unchecked; under "strict" it is an
    // error. The element wildcards therefore stay in place but no longer let unknown elements
    // through.
    schema = std::regex_replace(schema, std::regex(R"(processContents="lax")"), R"(processContents="strict")");
    // The closed copy lies in the caller's folder, so it can be used only as long as that folder
    // exists.
    return folder.Write("closed.xsd", schema);
}

TEST(Schema, DeclaresEveryElementAndAttributeWritten) {
    Harness harness;
    sim::Session sample;
    sim::BuildSampleSession(sample);
    // An assertion, because without the exported document the findings below would say nothing
    // about the schema.
    ASSERT_TRUE(harness.Export(sample, "sample.vmtx"));
    const std::string closed = ClosedSchema(harness.folder);
    EXPECT_EQ(SchemaFindings(harness.folder.Path("sample.vmtx"), closed), "");
    // The example document is held to the same closed schema, so an element or attribute added
    // there needs a declaration too.
    EXPECT_EQ(SchemaFindings(std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx", closed), "");
    // The counter-check for ClosedSchema: if its replacements matched nothing, the two checks
    // above would pass for undeclared names as well, and only this document, with an unknown
    // attribute and an unknown element, would show it.
    const std::string stray = harness.folder.Write("stray.vmtx", R"(<vmtx><session bpm="1"><tempo/></session></vmtx>)");
    EXPECT_THAT(SchemaFindings(stray, closed), HasSubstr("attribute 'bpm' is not declared"))
        << "the closed schema refuses what it does not declare";
}

// A row here is checked by the schema alone; the importer is not run on it.
struct Refused {
    const char* what;
    const char* document;
    // Starts with ":line:column:". For a value the column is the one just past the tag that
    // completes it: in the first row the audioTrack tag ends at column 47, so the finding says 48.
    // The text may stop early, as the rows ending in "regular expression facet" do, because it is
    // matched as a part of the findings.
    const char* finding;  // the place and message, after the file name
};

// Values the reader would read as something else than written, and
// documents it does not read at all.
const Refused kRefused[] = {
    {"a strict boolean written as 1", R"(<vmtx><session><tracks><audioTrack select="1"/></tracks></session></vmtx>)",
     ":1:48: error: value '1' not in enumeration"},
    {"a boolean with a space", R"(<vmtx><session><tracks><audioTrack>
<trackAudioParameters solo=" true"/></audioTrack></tracks></session></vmtx>)",
     ":2:37: error: value ' true' not in enumeration"},
    {"a layout word in another case", R"(<vmtx><session audioChannelType="Stereo"/></vmtx>)",
     ":1:43: error: value 'Stereo' not in enumeration"},
    {"an integer with a unit", R"(<vmtx><session sampleRate="48000Hz"/></vmtx>)",
     ":1:38: error: value '48000Hz' does not match regular expression facet"},
    {"an integer with a plus sign", R"(<vmtx><files><file id="+2"/></files></vmtx>)",
     ":1:29: error: value '+2' does not match regular expression facet '-?[0-9]+'"},
    {"an id beyond 32 bits", R"(<vmtx><files><file id="4294967296"/></files></vmtx>)",
     ":1:37: error: value '4294967296' must be less than or equal to maxInclusive facet value '4294967295'"},
    {"a decimal that is not a number", R"(<vmtx><session><clipGroups><clipGroup hue="blue"/></clipGroups></session></vmtx>)",
     ":1:51: error: value 'blue' does not match regular expression facet"},
    {"a text element with a child, whose text before it is lost", R"(<vmtx><session><name>a<b/>c</name></session></vmtx>)",
     ":1:35: error: element 'name' is of simple type and cannot have elements in its content"},
    {"a preset that is not Base64", R"(<vmtx><session><tracks><audioTrack><effectsRack><slot><component>
<presetChunkData>@@@</presetChunkData></component></slot></effectsRack></audioTrack></tracks></session></vmtx>)",
     ":2:39: error: value '@@@' is invalid Base64-encoded binary"},
    {"an unknown sound set", R"(<vmtx><session><metronome soundSet="gong"/></session></vmtx>)",
     ":1:44: error: value 'gong' not in enumeration"},
    {"another root", "<session/>", ":1:11: error: the root element is 'session', not 'vmtx'"},
    {"a document that is not well-formed", "<vmtx>\n<session>\n</vmtx>", ":3:3: error: expected end of tag 'session'"},
};

TEST(Schema, RefusesWhatTheReaderWouldMisread) {
    for (const Refused& refused : kRefused) {
        ScratchFolder folder;
        const std::string path = folder.Write("document.vmtx", refused.document);
        // The path in front ties the finding to this document, and as a substring match it allows
        // further findings around it.
        EXPECT_THAT(SchemaFindings(path), HasSubstr(path + refused.finding)) << refused.what;
    }
}

// The reader resolves no external entity, and neither does the validator.
TEST(Schema, ReadsNoExternalEntity) {
    ScratchFolder folder;
    // The file exists and holds an element that is allowed inside a session. Had the entity been
    // resolved, the document would follow the schema, so the finding below can only come from
    // refusing the reference.
    const std::string secret = folder.Write("secret.txt", "<name>inside</name>");
    // The line break after the document type keeps the folder's path, whose length varies, out of
    // the line with the reference. The column below is therefore fixed: the reference ends at
    // column 18 and the finding names 19.
    const std::string path = folder.Write("document.vmtx", "<!DOCTYPE vmtx [<!ENTITY x SYSTEM \"file://" + secret +
                                                               "\">]>\n<vmtx><session>&x;</session></vmtx>");
    const std::string findings = SchemaFindings(path);
    EXPECT_THAT(findings, HasSubstr(path + ":2:19: error: the document refers to the external entity 'file://" +
                                    secret + "', which is not read"));
}

}  // namespace
}  // namespace vspl

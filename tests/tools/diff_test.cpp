// vmtx diff: sessions compared by what the host holds after each import.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/vmtx_command.h"

namespace vspl {
namespace {

using ::testing::HasSubstr;
using test::Outcome;
using test::RunVmtx;
using test::ScratchFolder;

// The document most of these tests start from. It has one object of several kinds, with ids that
// set them apart, so an expected path can be traced back to its element. Clip 7 has no name and
// clip 8 is called Snare, which covers labels with and without a quoted name. Edited searches this
// text literally, including a line break and its indentation in the clip order case, so respacing
// or rewording it can make those searches miss.
constexpr char kBase[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vmtx version="1.0">
  <session appBuild="8.1.0.1" appVersion="8.1" sampleRate="48000" duration="96000">
    <name>Band</name>
    <tracks>
      <audioTrack id="3" index="0">
        <trackParameters trackHue="0.5"><name>Drums</name></trackParameters>
        <audioClip id="7" fileID="1" startPoint="0" endPoint="4800">
          <fadeIn startPoint="0" endPoint="480" type="cosine"/>
        </audioClip>
        <audioClip id="8" fileID="2" name="Snare" startPoint="4800" endPoint="9600"/>
      </audioTrack>
      <audioTrack id="4" index="1">
        <trackParameters><name>Bass</name></trackParameters>
      </audioTrack>
    </tracks>
    <sessionState ctiPosition="100">
      <selectionState selectionStart="10" selectionDuration="20"/>
    </sessionState>
    <clipGroups>
      <clipGroup id="40" hue="0.25"><name>Hits</name><item trackID="3" clipID="7"/></clipGroup>
    </clipGroups>
    <properties><property key="author">Ann &amp; Bo</property></properties>
  </session>
  <files>
    <file id="1" absolutePath="/vmtx-media/kick.wav" mediaHandlerID="VEL.WAV"/>
    <file id="2" absolutePath="/vmtx-media/snare.wav"/>
  </files>
  <audioDevice inputID="Desk"><inputPort id="1" name="In 1"/></audioDevice>
</vmtx>
)";

// kBase in other clothes: attribute order, quotes, spacing, character
// references and a comment; the media handler by its readable name beside
// its id, a redundant relative path and another build number, which the
// reader does not keep.
constexpr char kBaseReformatted[] = R"(<vmtx
  version='1.0'><!-- written by hand -->
<session duration='96000' sampleRate="48000"   appVersion="8.1" appBuild="8.1.0.999"><name>
  B&#x61;nd
</name><tracks><audioTrack index="0" id="3"><trackParameters trackHue="0.50"><name>Drums</name></trackParameters>
<audioClip endPoint="4800" startPoint="0" fileID="1" id="7"><fadeIn type="cosine" endPoint="480" startPoint="0"/></audioClip>
<audioClip name="&#x53;nare" endPoint="9600" startPoint="4800" fileID="2" id="8"></audioClip></audioTrack>
<audioTrack id="4" index="1"><trackParameters><name><![CDATA[Bass]]></name></trackParameters></audioTrack></tracks>
<sessionState ctiPosition="100"><selectionState selectionDuration="20" selectionStart="10"/></sessionState>
<clipGroups><clipGroup hue="0.25" id="40"><name>Hits</name><item clipID="7" trackID="3"/></clipGroup></clipGroups>
<properties><property key="author"><![CDATA[Ann & Bo]]></property></properties></session>
<files><file mediaHandler="Waveform Audio" mediaHandlerID="VEL.WAV" id="1" absolutePath="/vmtx-media/kick.wav"/>
<file relativePath="../../vmtx-media/snare.wav" absolutePath="/vmtx-media/snare.wav" id="2"/></files>
<audioDevice inputID="Desk"><inputPort name="In 1" id="1"/></audioDevice></vmtx>)";

// Applies the pairs in order to a copy of the document, replacing the first match of each. The
// search text has to be exact enough to hit the right element: endPoint="480" with its closing
// quote finds the fade of clip 7 and passes over the clip's own endPoint="4800", which stands
// earlier.
std::string Edited(std::string document, const std::vector<std::pair<std::string, std::string>>& edits) {
    // A later pair sees the result of the earlier ones. The clip order case relies on this: its
    // first pair puts a second copy of clip 8 before clip 7, and its second removes the original,
    // which it recognises by the closing audioTrack tag that follows it.
    for (const auto& [from, to] : edits) {
        const size_t at = document.find(from);
        // This text is not well-formed XML, so its import fails and the test fails with it.
        // Returning the unedited document instead would let a case that expects no difference pass
        // for the wrong reason.
        if (at == std::string::npos) return "<" + from + " not in the document>";
        document.replace(at, from.size(), to);
    }
    return document;
}

// Equality shows as no output and status 0. The empty standard error also matters, since it shows
// that the redundant attributes in the second document draw no message from the reader.
TEST(VmtxDiff, DocumentsDifferingOnlyInFormattingAreEqual) {
    ScratchFolder folder;
    const std::string a = folder.Write("a.vmtx", kBase);
    const std::string b = folder.Write("b.vmtx", kBaseReformatted);
    const Outcome outcome = RunVmtx(folder, {"diff", a, b});
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);

    // The same session written by the plug-in itself.
    const std::string sample = folder.Path("sample.vmtx");
    // The sample is imported and written once more, so an empty diff here means that nothing diff
    // compares was lost or changed between the writer and the reader.
    const std::string copy = folder.Path("copy.vmtx");
    // The two commands have to succeed before the diff means anything, hence the assertions:
    // without both files there is nothing to compare.
    ASSERT_EQ(RunVmtx(folder, {"sample", sample}).status, 0);
    ASSERT_EQ(RunVmtx(folder, {"roundtrip", sample, copy}).status, 0);
    const Outcome written = RunVmtx(folder, {"diff", sample, copy});
    EXPECT_EQ(written.out, "");
    EXPECT_EQ(written.status, 0);
}

// Runs a table of small edits against the same first document. The expected text is the whole
// output, so a stray extra line fails a case as surely as a missing one.
TEST(VmtxDiff, EachDifferenceIsAPathInTheSessionsTerms) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> edits;  // turning kBase into the second document
        std::string expected;
    };
    // Labels take the name from the first document: a port renamed from In 1 to Mic is still
    // reported under "In 1". A changed id is no change of value but one object removed and another
    // added, as with tracks 4 and 5. Lines follow the order of the comparison and not that of the
    // edits, so sampleRate comes before file 1 although its edit is listed second. Names are
    // quoted with inner quotes escaped, while numbers stand bare.
    const std::vector<Case> cases = {
        {{{R"(endPoint="480")", R"(endPoint="960")"}}, "track 3 \"Drums\" / clip 7 / fadeIn endPoint: 480 -> 960\n"},
        {{{R"(name="Snare")", R"(name="Snare &quot;2&quot;")"}},
         "track 3 \"Drums\" / clip 8 \"Snare\" / name: \"Snare\" -> \"Snare \\\"2\\\"\"\n"},
        {{{R"(<fadeIn startPoint="0" endPoint="480" type="cosine"/>)", ""}},
         "track 3 \"Drums\" / clip 7 / fadeIn: removed\n"},
        {{{R"(<audioClip id="8" fileID="2" name="Snare" startPoint="4800" endPoint="9600"/>)", ""},
          {"<trackParameters><name>Bass</name></trackParameters>",
           R"(<trackParameters><name>Bass</name></trackParameters><audioClip id="9" fileID="2" name="Pick"/>)"}},
         "track 3 \"Drums\" / clip 8 \"Snare\": removed\ntrack 4 \"Bass\" / clip 9 \"Pick\": added\n"},
        {{{R"(<audioTrack id="4" index="1">)", R"(<audioTrack id="5" index="1">)"}},
         "track 4 \"Bass\": removed\ntrack 5 \"Bass\": added\n"},
        {{{R"(<file id="2" absolutePath="/vmtx-media/snare.wav"/>)", ""}},
         "file 2 \"/vmtx-media/snare.wav\": removed\n"},
        {{{"/vmtx-media/kick.wav", "/vmtx-media/kick2.wav"}, {R"(sampleRate="48000")", R"(sampleRate="44100")"}},
         "sampleRate: 48000 -> 44100\nfile 1 / path: \"/vmtx-media/kick.wav\" -> \"/vmtx-media/kick2.wav\"\n"},
        {{{R"(selectionStart="10")", R"(selectionStart="11")"}}, "selection start: 10 -> 11\n"},
        {{{R"(<item trackID="3" clipID="7"/>)", R"(<item trackID="3" clipID="8"/>)"}},
         "clip group 40 \"Hits\" / items: [{\"trackId\":3,\"clipId\":7}] -> [{\"trackId\":3,\"clipId\":8}]\n"},
        {{{"Ann &amp; Bo", "Ann"}}, "property \"author\" / value: \"Ann & Bo\" -> \"Ann\"\n"},
        {{{R"(name="In 1")", R"(name="Mic")"}}, "input port 1 \"In 1\" / name: \"In 1\" -> \"Mic\"\n"},
        // Clips are matched by id, so their order alone is no difference;
        // the order of tracks is their index.
        {{{R"(<audioClip id="7" fileID="1" startPoint="0" endPoint="4800">)",
           R"(<audioClip id="8" fileID="2" name="Snare" startPoint="4800" endPoint="9600"/><audioClip id="7" fileID="1" startPoint="0" endPoint="4800">)"},
          {R"(<audioClip id="8" fileID="2" name="Snare" startPoint="4800" endPoint="9600"/>
      </audioTrack>)",
           "</audioTrack>"}},
         ""},
        {{{R"(id="3" index="0")", R"(id="3" index="2")"}}, "track 3 \"Drums\" / index: 0 -> 2\n"},
    };
    // One folder serves all cases. The first document is written once and b.vmtx is overwritten on
    // each pass, so the cases can't be run side by side in it.
    ScratchFolder folder;
    const std::string a = folder.Write("a.vmtx", kBase);
    for (const Case& test : cases) {
        const std::string b = folder.Write("b.vmtx", Edited(kBase, test.edits));
        const Outcome outcome = RunVmtx(folder, {"diff", a, b});
        EXPECT_EQ(outcome.out, test.expected) << test.edits.front().second;
        // Status 1 means differences here, but a failed import also ends with 1. The checks of
        // standard output and standard error around this line are what tell the two apart.
        EXPECT_EQ(outcome.status, test.expected.empty() ? 0 : 1) << test.expected;
        EXPECT_EQ(outcome.err, "");
    }
}

// --json: each difference with where it lies, its kind and both values
// (an added or removed object in full).
TEST(VmtxDiff, JsonGivesEachDifferenceWithBothValues) {
    ScratchFolder folder;
    const std::string a = folder.Write("a.vmtx", kBase);
    // The fade is edited first and the file second, yet the file comes first in the result,
    // because files are compared before tracks.
    const std::string b = folder.Write("b.vmtx", Edited(kBase, {{R"(endPoint="480")", R"(endPoint="960")"},
                                                                {R"(<file id="2" absolutePath="/vmtx-media/snare.wav"/>)", ""}}));
    // The option stands before the file names here and after them in the last call, so both
    // positions are covered.
    const Outcome outcome = RunVmtx(folder, {"diff", "--json", a, b});
    EXPECT_EQ(outcome.status, 1);
    const nlohmann::json differences = nlohmann::json::parse(outcome.out);
    // An assertion, because the lines below index the array, and reading past the end of a
    // constant JSON array is undefined.
    ASSERT_EQ(differences.size(), 2u) << outcome.out;
    // Comparing parsed values ignores key order and spacing. The removed file is given whole,
    // including members its element never set: recoveryId and mediaHandler appear as empty
    // strings. The side on which the object does not exist is null.
    EXPECT_EQ(differences[0], nlohmann::json::parse(R"({"where": "file 2 \"/vmtx-media/snare.wav\"",
        "change": "removed", "before": {"id": 2, "path": "/vmtx-media/snare.wav", "recoveryId": "",
        "mediaHandler": "", "importerPrivateSettings": ""}, "after": null})"));
    // A changed value keeps its JSON type, so 480 and 960 are numbers and not text.
    EXPECT_EQ(differences[1], nlohmann::json::parse(R"({"where": "track 3 \"Drums\" / clip 7 / fadeIn endPoint",
        "change": "changed", "before": 480, "after": 960})"));
    const Outcome same = RunVmtx(folder, {"diff", a, a, "--json"});
    // No differences still print a valid JSON document, an empty array, where the plain form
    // prints nothing at all.
    EXPECT_EQ(same.out, "[]\n");
    EXPECT_EQ(same.status, 0);
}

// Ports are kept as added, so a document can give two the same id.
TEST(VmtxDiff, ObjectsWithTheSameIdAreMatchedInTheirOrder) {
    // The first document has ports 1 Main, 1 Phones and 2 Aux; the second has 2 Aux and 1 Main.
    // The first port 1 on one side pairs with the first on the other, which leaves Phones without
    // a partner. Aux has moved from last to first, but it is matched by id and so gives no line.
    ScratchFolder folder;
    const std::string a = folder.Write("a.vmtx", R"(<vmtx><session/><audioDevice>
      <outputPort id="1" name="Main"/><outputPort id="1" name="Phones"/><outputPort id="2" name="Aux"/>
    </audioDevice></vmtx>)");
    const std::string b = folder.Write("b.vmtx", R"(<vmtx><session/><audioDevice>
      <outputPort id="2" name="Aux"/><outputPort id="1" name="Main"/>
    </audioDevice></vmtx>)");
    const Outcome outcome = RunVmtx(folder, {"diff", a, b});
    EXPECT_EQ(outcome.out, "output port 1 \"Phones\": removed\n");
    EXPECT_EQ(outcome.status, 1);
}

// Byte-identical documents in two folders hold the same session for diff
// and dump, whatever their media paths find there: the paths the document
// stores, unless --resolve asks where the plug-in finds each file.
TEST(VmtxDiff, ResultsDoNotDependOnWhereTheDocumentLies) {
    // File 1 has a stale absolute path and a relative one, file 2 just a relative one. That covers
    // both choices of stored path: the absolute one where there is one, otherwise the relative one
    // as written.
    constexpr char kDocument[] = R"(<vmtx><session/><files>
  <file id="1" absolutePath="/vmtx-stale/kick.wav" relativePath="media/kick.wav"/>
  <file id="2" relativePath="media/snare.wav"/>
</files></vmtx>)";
    ScratchFolder folder;
    std::filesystem::create_directories(folder.Path("one/media"));
    std::filesystem::create_directories(folder.Path("two"));
    // The kick exists beside the first document and not beside the second, and the snare exists in
    // neither place. This is the sole thing that could make the two byte-identical documents look
    // different.
    folder.Write("one/media/kick.wav", "RIFF");
    const std::string one = folder.Write("one/session.vmtx", kDocument);
    const std::string two = folder.Write("two/session.vmtx", kDocument);

    const Outcome same = RunVmtx(folder, {"diff", one, two});
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.status, 0);
    const Outcome dump = RunVmtx(folder, {"dump", one});
    EXPECT_THAT(dump.out, HasSubstr("\"path\": \"/vmtx-stale/kick.wav\""));
    EXPECT_THAT(dump.out, HasSubstr("\"path\": \"media/snare.wav\""));
    // The whole dump is compared, so a folder name leaking into any value would show, not just one
    // in the paths checked above.
    EXPECT_EQ(RunVmtx(folder, {"dump", two}).out, dump.out);
    // Standard input too: git's textconv reads a temporary copy.
    EXPECT_EQ(RunVmtx(folder, {"dump", "-"}, one).out, dump.out);

    // With --resolve the kick is found in folder one through its relative path, while folder two
    // has no such file and falls back to the stored absolute path. The snare is found nowhere and
    // has no absolute path, so its relative path is joined to each document's own folder. Both
    // files therefore differ.
    const Outcome resolved = RunVmtx(folder, {"diff", "--resolve", one, two});
    EXPECT_EQ(resolved.out, "file 1 / path: \"" + folder.Path("one/media/kick.wav") +
                                "\" -> \"/vmtx-stale/kick.wav\"\n"
                                "file 2 / path: \"" + folder.Path("one/media/snare.wav") + "\" -> \"" +
                                folder.Path("two/media/snare.wav") + "\"\n");
    EXPECT_EQ(resolved.status, 1);
    EXPECT_THAT(RunVmtx(folder, {"dump", one, "--resolve"}).out,
                HasSubstr("\"path\": \"" + folder.Path("one/media/kick.wav") + "\""));
}

// A long name is cut in the label every line repeats; the id tells the object.
TEST(VmtxDiff, LongNamesAreCutInTheLabels) {
    // Far longer than a label may be. Repeated in full on a hundred lines, this name alone would
    // make about 20 million characters of output.
    const std::string name = "Überlänge " + std::string(200000, 'x');
    std::string clips;
    // START is a placeholder in each clip, so the two documents below differ in the start points
    // and nowhere else, which gives one line of output per clip.
    for (int i = 0; i < 100; ++i) clips += "<audioClip id=\"" + std::to_string(i) + "\" fileID=\"1\" startPoint=\"START\"/>";
    const std::string document = "<vmtx><session><tracks><audioTrack id=\"3\"><trackParameters><name>" + name +
                                 "</name></trackParameters>" + clips + "</audioTrack></tracks></session></vmtx>";
    ScratchFolder folder;
    // The pattern is case-sensitive, so it replaces the placeholder and leaves the attribute name
    // startPoint alone.
    const std::string a = folder.Write("a.vmtx", std::regex_replace(document, std::regex("START"), "0"));
    const std::string b = folder.Write("b.vmtx", std::regex_replace(document, std::regex("START"), "5"));
    const Outcome outcome = RunVmtx(folder, {"diff", a, b});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n') + 1),
              "track 3 \"Überlänge xxxxxxxxxxxxxxxxxxxx…\" / clip 0 / startPoint: 0 -> 5\n");
    // Allows 80 bytes a line on average. The size is in bytes, and the accented letters and the
    // ellipsis take more than one each, so a longer label has little room before this fails.
    EXPECT_LT(outcome.out.size(), 100u * 80u);
}

// git's seven external-diff arguments, and vmtx dump as textconv, run by
// git itself in a scratch repository as the README sets them up.
TEST(VmtxDiff, GitRunsGitDiffAndDumpAsTextconv) {
    // A status of 0 means the shell found git. A machine without it skips the test instead of
    // failing it.
    if (std::system("command -v git >/dev/null 2>&1") != 0) GTEST_SKIP() << "no git";
    ScratchFolder folder;
    const std::string repository = folder.Path("repo");
    std::filesystem::create_directories(repository + "/sub");
    folder.Write("repo/sub/song.vmtx", kBase);
    folder.Write("repo/.gitattributes", "*.vmtx diff=vmtx\n");
    // Quoted here for the shell that git starts, and quoted again as part of the config value
    // below for the shell that runs this test. Dropping either layer would break on a path with
    // spaces.
    const std::string vmtx = test::ShellQuoted(std::string(VMTX_BIN_DIR) + "/vmtx");
    // Each git call gets the full prefix. The two environment variables keep the settings of the
    // machine and the user out of the result, and the identity is given because a commit is
    // refused without one.
    const std::string git = "cd " + test::ShellQuoted(repository) +
                            " && GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git -c user.name=t -c user.email=t@t ";
    const std::string setup = git + "init -q . && " + git + "add . && " + git + "commit -qm one";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    folder.Write("repo/sub/song.vmtx", Edited(kBase, {{R"(endPoint="480")", R"(endPoint="960")"}}));
    // This file is untracked, and git diff ignores untracked files. The add -N below registers it
    // without its content, so that git diff shows it as new.
    folder.Write("repo/new.vmtx", kBase);
    const std::string out = folder.Path("git.out");
    const std::string run = git + "config diff.vmtx.command " + test::ShellQuoted(vmtx + " git-diff") + " && " + git +
                            "add -N new.vmtx && " + git + "diff >" + test::ShellQuoted(out);
    // git takes a non-zero status from an external diff command as a fatal error. This assertion
    // therefore also shows that git-diff ends with 0 when it finds differences, unlike vmtx diff,
    // which ends with 1.
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(test::ReadFile(out), "vmtx diff a/new.vmtx b/new.vmtx\nsession added\n"
                                   "vmtx diff a/sub/song.vmtx b/sub/song.vmtx\n"
                                   "track 3 \"Drums\" / clip 7 / fadeIn endPoint: 480 -> 960\n");

    // The command has to be unset first: while it is configured, git prefers it to textconv and
    // would never run the dump.
    const std::string textconv = git + "config --unset diff.vmtx.command && " + git + "config diff.vmtx.textconv " +
                                 test::ShellQuoted(vmtx + " dump") + " && " + git + "diff sub/song.vmtx >" +
                                 test::ShellQuoted(out);
    ASSERT_EQ(std::system(textconv.c_str()), 0);
    // The dump puts each value on its own line, so git's line-based diff narrows the edit down to
    // one removed and one added line. The leading line break ties the match to the start of a
    // line.
    EXPECT_THAT(test::ReadFile(out), HasSubstr("\n-            \"endPoint\": 480,\n+            \"endPoint\": 960,\n"));

    // Wrong arguments are wrong usage; an input that cannot be imported fails.
    const Outcome few = RunVmtx(folder, {"git-diff", "song.vmtx", "a", "b"});
    EXPECT_EQ(few.status, 2);
    // Three arguments were given: the path, the old file and its hash. The first one lacking is
    // the fourth, the old mode.
    EXPECT_THAT(few.err, ::testing::StartsWith("vmtx git-diff: missing OLD-MODE\n"));
    const std::string broken = folder.Write("broken.vmtx", "<vmtx>");
    const Outcome failed = RunVmtx(folder, {"git-diff", "x.vmtx", broken, "0", "100644", broken, "1", "100644"});
    EXPECT_EQ(failed.status, 1);
}

TEST(VmtxDiff, AnInputThatCannotBeImportedFails) {
    ScratchFolder folder;
    const std::string good = folder.Write("good.vmtx", kBase);
    const std::string broken = folder.Write("broken.vmtx", "<vmtx><session>");
    const Outcome outcome = RunVmtx(folder, {"diff", good, broken});
    // Nothing goes to standard output even though the first document is fine, so a caller never
    // gets a partial comparison.
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    // The text is 15 characters long, so column 16 is the end of the input, where the closing tags
    // are missing.
    EXPECT_THAT(outcome.err, ::testing::HasSubstr("vmtx: import of " + broken + " failed: the document is not "
                                                  "well-formed XML at line 1, column 16: "));
    // The plug-in read a private copy; its messages name the file given.
    EXPECT_THAT(outcome.err, ::testing::StartsWith("XML FATAL ERROR: (line: 1, col: 16) [ " + broken + "] "));
    // One document instead of two is wrong usage, status 2, and not a failed import, status 1.
    EXPECT_EQ(RunVmtx(folder, {"diff", good}).status, 2);
}

}  // namespace
}  // namespace vspl

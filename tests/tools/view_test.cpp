// vmtx view, the command: its operands, where the page goes, and texts from
// the document kept out of the page's markup. What the page draws is checked
// in a browser (view_browser_test.js).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/vmtx_command.h"

namespace vspl {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using test::Outcome;
using test::ReadFile;
using test::RunVmtx;
using test::ScratchFolder;

// The XML escapes are undone when the document is read, so the names reach the page writer as real
// tags and a comment opening. The second name has capitals and a space before ">", a form HTML
// also takes as an end tag.
constexpr char kMarkupSession[] = R"(<vmtx version="1.0">
  <session sampleRate="48000"><name>&lt;/script&gt;&lt;!--&lt;script&gt;</name>
    <tracks><audioTrack id="1"><trackParameters><name>&lt;/SCRIPT &gt;</name></trackParameters></audioTrack></tracks>
  </session>
</vmtx>
)";

TEST(VmtxView, WritesThePageBesideTheDocumentToAFileOrToStandardOutput) {
    ScratchFolder folder;
    const std::string session = folder.Path("song.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    // Without -o the page takes the document's name with the ending replaced: song.vmtx gives
    // song.html in the same folder.
    const Outcome beside = RunVmtx(folder, {"view", session});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, "");
    const std::string page = ReadFile(folder.Path("song.html"));
    EXPECT_THAT(page, StartsWith("<!DOCTYPE html>\n"));
    // Only "<" is turned into an escape of its own; ">" and "&" stay as they are, and quotes get
    // the usual JSON backslash.
    EXPECT_THAT(page, HasSubstr("\"name\":\"Bläser & \\u003cStreicher> \\\"Live\\\" 's 🎺\""));

    ASSERT_EQ(RunVmtx(folder, {"view", session, "-o", folder.Path("other.html")}).status, 0);
    EXPECT_EQ(ReadFile(folder.Path("other.html")), page);
    // The option comes before the operand here and after it above, and the page must be the same
    // bytes either way.
    const Outcome piped = RunVmtx(folder, {"view", "-o", "-", session});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, page);
}

// Inside the page's data "<" is always \u003c, so no text can end the
// script element, open a comment or start a tag.
TEST(VmtxView, TextsFromTheDocumentNeverBecomeMarkup) {
    ScratchFolder folder;
    const std::string session = folder.Write("markup.vmtx", kMarkupSession);
    const Outcome outcome = RunVmtx(folder, {"view", session, "-o", "-"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string& page = outcome.out;
    const size_t data = page.find("<script type=\"application/json\" id=\"vmtx-data\">");
    ASSERT_NE(data, std::string::npos);
    // The first end tag after the data begins. If a name had kept its own end tag, the piece would
    // be cut off there and the searches for the escaped names below would fail.
    const size_t end = page.find("</script>", data);
    const std::string json = page.substr(data, end - data);
    // The search starts at 1 because position 0 is the "<" of the script tag itself, which is part
    // of the piece.
    EXPECT_EQ(json.find('<', 1), std::string::npos) << json;
    EXPECT_THAT(json, HasSubstr("\\u003c/script>\\u003c!--\\u003cscript>"));
    EXPECT_THAT(json, HasSubstr("\\u003c/SCRIPT >"));
}

TEST(VmtxView, WrongUsageMissingInputAndUnwritableOutput) {
    ScratchFolder folder;
    const std::string session = folder.Path("a.vmtx");
    ASSERT_EQ(RunVmtx(folder, {"sample", session}).status, 0);
    // The last row names the input as the output too, which counts as wrong usage and not as a
    // failed write.
    const std::vector<std::vector<std::string>> misuses = {
        {"view"}, {"view", session, session}, {"view", session, "-o"}, {"view", session, "--json"}, {"view", session, "-o", session},
    };
    for (const std::vector<std::string>& use : misuses) {
        const Outcome outcome = RunVmtx(folder, use);
        EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(use);
        EXPECT_THAT(outcome.err, StartsWith("vmtx view: "));
        EXPECT_THAT(outcome.err, EndsWith("\nusage: vmtx [--plugin PATH] view FILE [-o OUT.html]\n"));
    }
    // From here on the usage is right and the work itself fails, so the status is 1 instead of 2
    // and no usage text follows.
    const Outcome missing = RunVmtx(folder, {"view", folder.Path("none.vmtx")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "vmtx: cannot read " + folder.Path("none.vmtx") + ": no such file\n");
    const std::string target = folder.Path("no/folder/a.html");
    const Outcome unwritable = RunVmtx(folder, {"view", session, "-o", target});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "vmtx: cannot write " + target + "\n");
}

}  // namespace
}  // namespace vspl

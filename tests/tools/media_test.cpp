// vmtx media and vmtx relink on a session whose media are partly missing,
// with a folder tree to find them in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/vmtx_command.h"

namespace vspl {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;
using test::Outcome;
using test::ReadFile;
using test::RunVmtx;
using test::ScratchFolder;

// File 1 lies beside the session; 2 is found twice under the tree, 3 once
// (deep down), 4 nowhere; 5 is used by no clip; clip 13 names no file.
constexpr char kSession[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<vmtx version="1.0">
  <session sampleRate="48000"><name>Lost</name>
    <tracks>
      <audioTrack id="1"><trackParameters><name>Drums</name></trackParameters>
        <audioClip id="10" fileID="1"/>
        <audioClip id="11" fileID="2"/>
      </audioTrack>
      <audioTrack id="2"><trackParameters><name>Keys</name></trackParameters>
        <audioClip id="12" fileID="3"/>
        <audioClip id="13" fileID="42"/>
      </audioTrack>
      <videoTrack id="20"><videoClip id="30" fileID="3"/></videoTrack>
    </tracks>
  </session>
  <files>
    <file id="1" relativePath="media/kick.wav"/>
    <file id="2" absolutePath="/vmtx-gone/snare.wav" mediaHandlerID="VEL.WAV"/>
    <file id="3" absolutePath="C:\Sessions\Old\hat &amp; ride.wav"/>
    <file id="4" absolutePath="/vmtx-gone/nowhere.wav"/>
    <file id="5" absolutePath="/vmtx-gone/spare.wav"/>
  </files>
</vmtx>
)";

// The session, its media beside it, and a tree to search.
struct Project {
    // Builds the files on disk before writing the session that refers to them. Each test creates
    // its own Project, so it can delete files or save over the session without touching another
    // test.
    Project() {
        std::filesystem::create_directories(folder.Path("media"));
        std::filesystem::create_directories(folder.Path("tree/a"));
        // The hat lies two levels below the second snare, so finding it needs a search through all
        // levels and not just the top of the folder.
        std::filesystem::create_directories(folder.Path("tree/b/deep/er"));
        folder.Write("media/kick.wav", "kick");
        // The two snares share a name but hold 9 and 7 bytes. Identical content would count as one
        // match, so they must differ for file 2 to be ambiguous.
        folder.Write("tree/a/snare.wav", "snare one");
        folder.Write("tree/b/snare.wav", "snare 2");
        // The session stores this file under a Windows path, so the name to look for has to be
        // taken after the last backslash. Its ampersand is escaped in the document and plain on
        // disk and in the reports.
        folder.Write("tree/b/deep/er/hat & ride.wav", "hat");
        // A decoy that starts with the wanted name. File 4 must stay missing, so names have to
        // match as a whole.
        folder.Write("tree/b/deep/er/nowhere.wav.bak", "not the same name");
        session = folder.Write("session.vmtx", kSession);
    }

    // Also the folder handed to RunVmtx. The files stdout and stderr turn up in it after a run,
    // which is why the listings below expect them.
    ScratchFolder folder;
    std::string session;
};

// What the folder holds: no temporary file may be left behind.
std::vector<std::string> Names(const ScratchFolder& folder) {
    // Lists the direct entries and doesn't go into subfolders. The order of a directory listing is
    // unspecified, so callers must compare without regard to order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Missing files don't make the plain listing fail: the status is 0 although four of the five are
// missing. It takes --missing to turn them into a failing status.
TEST(VmtxMedia, ListsEveryFileWithItsStateSizeAndClips) {
    Project project;
    const Outcome outcome = RunVmtx(project.folder, {"media", project.session});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // A file that is found is shown by its full path, although the session stores just a relative
    // one, while a missing file keeps the path as stored. Backslashes are doubled by the quoting
    // of the report, then doubled again for the C++ literal. Clip 13 names file 42, which is not
    // in the list, and so gets a line of its own at the end.
    EXPECT_EQ(outcome.out,
              "file 1 \"" + project.folder.Path("media/kick.wav") + "\": exists, 4 bytes; clips: track 1 clip 10\n"
              "file 2 \"/vmtx-gone/snare.wav\": missing; clips: track 1 clip 11\n"
              "file 3 \"C:\\\\Sessions\\\\Old\\\\hat & ride.wav\": missing; clips: track 2 clip 12, video track 20 clip 30\n"
              "file 4 \"/vmtx-gone/nowhere.wav\": missing; unused\n"
              "file 5 \"/vmtx-gone/spare.wav\": missing; unused\n"
              "clip naming no media file: track 2 clip 13 (file 42)\n");
}

// --json: the same list, each file with its state, size and clips.
TEST(VmtxMedia, JsonGivesTheSameList) {
    Project project;
    const Outcome outcome = RunVmtx(project.folder, {"media", project.session, "--json"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const nlohmann::json media = nlohmann::json::parse(outcome.out);
    // The raw string is broken up to insert the real path. This works as long as the path holds
    // nothing that JSON would have to escape, such as a quote or a backslash.
    EXPECT_EQ(media["files"][0], nlohmann::json::parse(R"({"id": 1, "path": ")" + project.folder.Path("media/kick.wav") +
                                                       R"(", "exists": true, "size": 4,
        "clips": [{"video": false, "trackId": 1, "clipId": 10, "fileId": 1}]})"));
    // File 3 is used on an audio and on a video track; the audio clip comes first and the flag
    // tells them apart.
    EXPECT_EQ(media["files"][2]["clips"][1],
              nlohmann::json::parse(R"({"video": true, "trackId": 20, "clipId": 30, "fileId": 3})"));
    // A missing file has a size of null, so it can't be confused with an empty file of 0 bytes. An
    // unused file, by contrast, gets an empty clip list and not null.
    EXPECT_EQ(media["files"][3]["size"], nullptr);
    EXPECT_EQ(media["files"][3]["clips"], nlohmann::json::array());
    EXPECT_EQ(media["clipsNamingNoFile"],
              nlohmann::json::parse(R"([{"video": false, "trackId": 2, "clipId": 13, "fileId": 42}])"));

    const Outcome missing = RunVmtx(project.folder, {"media", "--json", "--missing", project.session});
    EXPECT_EQ(missing.status, 1);
    const nlohmann::json onlyMissing = nlohmann::json::parse(missing.out);
    // Files 2 to 5 are left once the kick is filtered out. The clips that name no file are dropped
    // too, key and all, since they are no missing files.
    EXPECT_EQ(onlyMissing["files"].size(), 4u);
    EXPECT_EQ(onlyMissing["files"][0]["id"], 2);
    EXPECT_FALSE(onlyMissing.contains("clipsNamingNoFile"));
}

// The status answers whether anything is missing, so a script can use it without reading the list:
// 1 when there is a line to print, 0 with empty output when there is none.
TEST(VmtxMedia, MissingListsOnlyTheMissingAndFailsWhenThereAreAny) {
    Project project;
    const Outcome missing = RunVmtx(project.folder, {"media", "--missing", project.session});
    EXPECT_EQ(missing.status, 1);
    // Being first in the output shows that file 1, which exists, was skipped and not merely moved
    // further down.
    EXPECT_THAT(missing.out, StartsWith("file 2 \"/vmtx-gone/snare.wav\": missing; clips: track 1 clip 11\n"));
    EXPECT_THAT(missing.out, Not(HasSubstr("file 1 ")));
    EXPECT_THAT(missing.out, Not(HasSubstr("clip naming no media file")));

    const std::string complete = project.folder.Write(
        "complete.vmtx", R"(<vmtx><session/><files><file id="1" relativePath="media/kick.wav"/></files></vmtx>)");
    const Outcome none = RunVmtx(project.folder, {"media", complete, "--missing"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
}

// A session copied from Windows, and one opened through a symbolic link to
// its folder, find their media by their relative paths.
TEST(VmtxMedia, RelativePathsFromWindowsAndThroughLinkedFoldersFindTheirMedia) {
    Project project;
    // The scratch folder may itself be reached through a link, as temporary folders are on some
    // systems. Resolving it first makes the expected path agree with the resolved one that is
    // printed.
    const std::filesystem::path real = std::filesystem::canonical(project.folder.Folder());
    std::filesystem::create_directories(real / "songs/one");
    // The relative path climbs two levels. From the real folder songs/one that leads to the
    // project and its media; from the link's own location it would lead above the project, where
    // there is no such file. The link must therefore be resolved before the path is followed.
    std::filesystem::create_symlink(real / "songs/one", real / "linked");
    project.folder.Write("songs/one/windows.vmtx", R"(<vmtx><session/><files>
  <file id="1" absolutePath="C:\Users\ann\Song\media\kick.wav" relativePath="..\..\media\kick.wav"/>
</files></vmtx>)");
    const Outcome outcome = RunVmtx(project.folder, {"media", (real / "linked/windows.vmtx").string()});
    // Finding the file also shows that the backslashes in the stored relative path were taken as
    // separators. The stored absolute path is useless here.
    EXPECT_EQ(outcome.out, "file 1 \"" + (real / "media/kick.wav").string() + "\": exists, 4 bytes; unused\n");
}

// Covers the three outcomes in one run: file 3 has a single match, file 2 has two and is left for
// the user to decide, and files 4 and 5 have none. File 1 is found where it is and so isn't
// mentioned.
TEST(VmtxRelink, RelinksSingleMatchesReportsTheRestAndLeavesTheInputAlone) {
    Project project;
    const std::string before = ReadFile(project.session);
    const std::string out = project.folder.Path("relinked.vmtx");
    // The second search folder lies inside the first, so the hat is met twice. Counting it twice
    // would wrongly make it ambiguous.
    const Outcome outcome = RunVmtx(project.folder, {"relink", project.session, "--search", project.folder.Path("tree"),
                                                     "--search", project.folder.Path("tree/b/deep"), "-o", out});
    // The hat is reached through both search folders, yet it is one file.
    const std::string tree = project.folder.Path("tree");
    EXPECT_EQ(outcome.out,
              "ambiguous file 2 \"/vmtx-gone/snare.wav\": \"" + tree + "/a/snare.wav\" (9 bytes), \"" + tree +
                  "/b/snare.wav\" (7 bytes)\n"
                  "relinked file 3 \"C:\\\\Sessions\\\\Old\\\\hat & ride.wav\" -> \"" + tree + "/b/deep/er/hat & ride.wav\"\n"
                  "still missing file 4 \"/vmtx-gone/nowhere.wav\"\n"
                  "still missing file 5 \"/vmtx-gone/spare.wav\"\n"
                  "1 relinked, 1 ambiguous, 2 still missing\n");
    // Ambiguous and missing files give status 1 even though the output was written, so this status
    // alone doesn't mean that nothing was saved.
    EXPECT_EQ(outcome.status, 1) << "media are still missing";
    EXPECT_EQ(ReadFile(project.session), before);

    // Written by the plug-in: the new path absolute and relative to the output.
    const std::string written = ReadFile(out);
    // The output lies at the top of the project, so the relative path starts with tree. The
    // ampersand is escaped again on writing.
    EXPECT_THAT(written, HasSubstr("<file absolutePath=\"" + tree + "/b/deep/er/hat &amp; ride.wav\" id=\"3\" "
                                   "relativePath=\"tree/b/deep/er/hat &amp; ride.wav\"/>"));
    // An ambiguous file keeps its old path, so no guess ends up in the document.
    EXPECT_THAT(written, HasSubstr("<file absolutePath=\"/vmtx-gone/snare.wav\" id=\"2\" mediaHandler="));
    // Reading the output back shows that the new path works and that the clips still belong to
    // file 3.
    const Outcome media = RunVmtx(project.folder, {"media", out});
    EXPECT_THAT(media.out, HasSubstr("file 3 \"" + tree + "/b/deep/er/hat & ride.wav\": exists, 3 bytes; clips: "
                                     "track 2 clip 12, video track 20 clip 30\n"));
}

TEST(VmtxRelink, InPlaceSavesOverTheInputOnlyWhenSomethingWasRelinked) {
    Project project;
    // With one of the two snares gone the other is a single match. Together with the hat and the
    // two files in the second search folder, that makes four relinked and nothing left over.
    std::filesystem::remove(project.folder.Path("tree/b/snare.wav"));
    std::filesystem::create_directories(project.folder.Path("more"));
    project.folder.Write("more/nowhere.wav", "found");
    project.folder.Write("more/spare.wav", "found too");
    const Outcome outcome =
        RunVmtx(project.folder, {"relink", "--in-place", project.session, "--search", project.folder.Path("tree"),
                                 "--search", project.folder.Path("more")});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("\n4 relinked, 0 ambiguous, 0 still missing\n"));
    // The listing must match exactly, so a temporary or backup file left by the save would fail
    // here.
    EXPECT_THAT(Names(project.folder), UnorderedElementsAre("media", "more", "tree", "session.vmtx", "stdout", "stderr"));
    const Outcome media = RunVmtx(project.folder, {"media", "--missing", project.session});
    EXPECT_EQ(media.status, 0) << media.out;

    // Nothing left to relink: the file is not rewritten.
    const std::string saved = ReadFile(project.session);
    // XML allows a comment after the root element, so the document stays readable. The addition
    // makes the file differ from what relink last wrote, so a second save would show even if it
    // wrote the same session again.
    project.folder.Write("session.vmtx", saved + "<!-- kept -->");
    const Outcome again = RunVmtx(project.folder, {"relink", project.session, "--in-place", "--search",
                                                   project.folder.Path("tree")});
    // Having nothing to do is a success, because no media are missing any more.
    EXPECT_EQ(again.status, 0);
    EXPECT_THAT(again.err, HasSubstr("nothing relinked; " + project.session + " left unchanged"));
    EXPECT_EQ(ReadFile(project.session), saved + "<!-- kept -->");
}

// The document alone may go to standard output, or it could not be piped on. The report therefore
// moves to standard error, though its wording stays the same.
TEST(VmtxRelink, ToStandardOutputTheDocumentGoesOutAndTheReportToStandardError) {
    Project project;
    const Outcome outcome = RunVmtx(project.folder, {"relink", project.session, "--search",
                                                     project.folder.Path("tree"), "-o", "-"});
    EXPECT_EQ(outcome.status, 1);
    // The document starts with the UTF-8 byte order mark, before the XML declaration.
    EXPECT_THAT(outcome.out, StartsWith("\xEF\xBB\xBF<?xml version=\"1.0\""));
    // Relative paths are written from the input's folder.
    EXPECT_THAT(outcome.out, HasSubstr("relativePath=\"tree/b/deep/er/hat &amp; ride.wav\"/>"));
    EXPECT_THAT(outcome.err, HasSubstr("\n1 relinked, 1 ambiguous, 2 still missing\n"));
    // Nothing but the two capture files has been added, so writing to standard output leaves no
    // file behind in the folder.
    EXPECT_THAT(Names(project.folder), UnorderedElementsAre("media", "tree", "session.vmtx", "stdout", "stderr"));

    // From standard input, which relink reads once for its two imports.
    const Outcome piped = RunVmtx(project.folder, {"relink", "-", "--search", project.folder.Path("tree"), "-o", "-"},
                                  project.session);
    EXPECT_EQ(piped.status, 1);
    EXPECT_THAT(piped.out, HasSubstr("absolutePath=\"" + project.folder.Path("tree/b/deep/er/hat &amp; ride.wav")));
    // One more file is missing than in the first run. A document from standard input has no
    // folder, so the relative path of file 1 finds nothing, and it joins files 4 and 5.
    EXPECT_THAT(piped.err, HasSubstr("\n1 relinked, 1 ambiguous, 3 still missing\n"));
}

// Identical copies are one match; --loose matches names without their
// extension and case, and says so; an absolute path gone stale beside a
// relative one that finds the file is refreshed.
TEST(VmtxRelink, TakesIdenticalCopiesLooseNamesAndRefreshesStaleAbsolutePaths) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder.Path("media"));
    std::filesystem::create_directories(folder.Path("tree/a"));
    std::filesystem::create_directories(folder.Path("tree/b"));
    folder.Write("media/kick.wav", "kick");
    // The two copies of the crash are equal byte for byte and count as one match. The two rides
    // below have 8 bytes each but differ, so comparing sizes would not be enough.
    folder.Write("tree/a/crash.wav", "same bytes");
    folder.Write("tree/b/crash.wav", "same bytes");
    folder.Write("tree/a/ride.wav", "ride one");
    folder.Write("tree/b/ride.wav", "ride two");  // the same size, other bytes
    // Differs from the wanted "bass take.wav" in case and in extension, so the strict run has to
    // pass it over.
    folder.Write("tree/b/Bass Take.AIFF", "bass");
    const std::string session = folder.Write("session.vmtx", R"(<vmtx><session/><files>
  <file id="1" absolutePath="/vmtx-gone/kick.wav" relativePath="media/kick.wav"/>
  <file id="2" absolutePath="/vmtx-gone/crash.wav"/>
  <file id="3" absolutePath="/vmtx-gone/ride.wav"/>
  <file id="4" absolutePath="/vmtx-gone/bass take.wav"/>
</files></vmtx>)");
    const std::string tree = folder.Path("tree");
    // Writes to another file, so the session keeps its stale paths for the loose run that follows.
    const Outcome strict = RunVmtx(folder, {"relink", session, "--search", tree, "-o", folder.Path("out.vmtx")});
    // A refreshed file was never missing and is counted apart from the relinked ones. The count
    // appears at the end when there is one; the summaries in the tests above have none. For
    // identical copies the report names the one taken and says how many there were.
    EXPECT_EQ(strict.out, "refreshed file 1 \"/vmtx-gone/kick.wav\" -> \"" + folder.Path("media/kick.wav") +
                              "\" (found by its relative path)\n"
                              "relinked file 2 \"/vmtx-gone/crash.wav\" -> \"" + tree +
                              "/a/crash.wav\" (one of 2 identical copies)\n"
                              "ambiguous file 3 \"/vmtx-gone/ride.wav\": \"" + tree + "/a/ride.wav\" (8 bytes), \"" +
                              tree + "/b/ride.wav\" (8 bytes)\n"
                              "still missing file 4 \"/vmtx-gone/bass take.wav\"\n"
                              "1 relinked, 1 ambiguous, 1 still missing, 1 refreshed\n");
    EXPECT_EQ(strict.status, 1);

    // Saves over the session this time. The ride stays ambiguous, since ignoring case and
    // extension can't choose between two files with the same name.
    const Outcome loose = RunVmtx(folder, {"relink", session, "--loose", "--search", tree, "--in-place"});
    EXPECT_THAT(loose.out, HasSubstr("relinked file 4 \"/vmtx-gone/bass take.wav\" -> \"" + tree +
                                     "/b/Bass Take.AIFF\" (a loose match: \"Bass Take.AIFF\" for \"bass take.wav\")\n"));
    // The refreshed path of file 1 is saved together with the relinked ones.
    EXPECT_THAT(ReadFile(session), HasSubstr("absolutePath=\"" + folder.Path("media/kick.wav") + "\""));

    // Only a stale absolute path: --in-place still writes the refreshed one.
    const std::string stale = folder.Write("stale.vmtx", R"(<vmtx><session/><files>
  <file id="1" absolutePath="/vmtx-gone/kick.wav" relativePath="media/kick.wav"/></files></vmtx>)");
    const Outcome refresh = RunVmtx(folder, {"relink", stale, "--search", tree, "--in-place"});
    // The file is found by its relative path, so nothing is missing. The refresh alone still
    // counts as a change worth saving, unlike the run in the test above that had nothing to do.
    EXPECT_EQ(refresh.status, 0) << refresh.err;
    EXPECT_THAT(refresh.out, HasSubstr("0 relinked, 0 ambiguous, 0 still missing, 1 refreshed\n"));
    EXPECT_THAT(ReadFile(stale), HasSubstr("absolutePath=\"" + folder.Path("media/kick.wav") + "\""));
}

// Bad calls must be turned down before anything is written. All cases share one project, so the
// session is compared after each of them and the failing case can be told.
TEST(VmtxRelink, WrongUsageChangesNothing) {
    Project project;
    const std::string before = ReadFile(project.session);
    const std::string tree = project.folder.Path("tree");
    struct Case {
        std::vector<std::string> arguments;
        // 2 for a call that is wrong in itself, 1 for one that is well formed but can't be carried
        // out, such as a search in a folder that does not exist.
        int status;
        std::string error;  // standard error: for wrong usage, the problem before the usage line
    };
    // Follows the problem line for status 2. A failure with status 1 prints its message without
    // it.
    const std::string usage =
        "usage: vmtx [--plugin PATH] relink FILE --search DIR [--search DIR ...] (-o OUT | --in-place) [--loose]\n";
    // Neither target and both targets at once get the same message, as just one of the two may be
    // given. The path with ./ spells the session's name differently, so the check for saving over
    // the input can't be a plain comparison of the two arguments.
    const std::vector<Case> cases = {
        {{"relink", project.session, "-o", project.folder.Path("x.vmtx")}, 2, "missing --search DIR"},
        {{"relink", project.session, "--search", tree}, 2, "give either -o OUT or --in-place"},
        {{"relink", project.session, "--search", tree, "-o", project.folder.Path("x.vmtx"), "--in-place"},
         2,
         "give either -o OUT or --in-place"},
        {{"relink", project.session, "--search"}, 2, "--search needs a value"},
        {{"relink", project.session, "--search", tree, "--force", "-o", "x"}, 2, "unknown option --force"},
        {{"relink", "--search", tree, "-o", "x"}, 2, "missing FILE"},
        {{"relink", "-", "--search", tree, "--in-place"}, 2, "--in-place cannot save over standard input"},
        {{"relink", project.session, "--search", tree, "-o", project.folder.Path("./session.vmtx")},
         2,
         "-o names the input " + project.session + "; give --in-place to change it"},
        {{"relink", project.session, "--search", project.folder.Path("none"), "--in-place"},
         1,
         "vmtx: cannot search " + project.folder.Path("none") + ": no such folder\n"},
    };
    for (const Case& test : cases) {
        const Outcome outcome = RunVmtx(project.folder, test.arguments);
        // Prints the arguments, because several cases end with the same status and would look
        // alike in a failure.
        EXPECT_EQ(outcome.status, test.status) << ::testing::PrintToString(test.arguments);
        EXPECT_EQ(outcome.out, "");
        // Compares the whole of standard error. For wrong usage the table holds just the problem,
        // and the command name before it and the usage line after it are added here.
        EXPECT_EQ(outcome.err, test.status == 2 ? "vmtx relink: " + test.error + "\n" + usage : test.error);
        EXPECT_EQ(ReadFile(project.session), before);
    }
}

}  // namespace
}  // namespace vspl

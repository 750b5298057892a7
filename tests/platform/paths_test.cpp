// The foundation library's path functions, in the path forms of the target.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/session.h"
#include "tests/support/files.h"
#include "tests/support/harness.h"

namespace vspl {
namespace {

using qelcore::filesupport::File;
using qelcore::filesupport::MakeFileFromPath;
using qelcore::filesupport::MakeNormalizedRelativePath;
using test::ToUtf16;
using test::ToUtf8;

// A path as written and the normalised full path expected for it, both in UTF-8; the tests convert
// at the call.
struct FullPathCase {
    const char* path;
    const char* full;
};

// The middle member names the session file and not its folder, so its last name is dropped before
// the path is appended.
struct FromPathCase {
    const char* path;
    const char* relativeTo;
    const char* file;
};

// The base is a file here as well, and the relative path starts from the folder it lies in.
struct RelativeCase {
    const char* file;
    const char* base;
    const char* relative;  // empty: no relative path
};

#ifdef _WIN32
// A server with its share acts as the root of a path, and forward slashes come out as backslashes.
// The names beyond ASCII are spelled as byte escapes, which a raw string would not process, so
// those entries use ordinary literals.
constexpr FullPathCase kFullPaths[] = {
    {R"(C:\Sessions\..\Media\.\b.wav)", R"(C:\Media\b.wav)"},
    {"C:/Sessions/a.vmtx", R"(C:\Sessions\a.vmtx)"},
    {R"(\\server\share\Sessions\..\a.vmtx)", R"(\\server\share\a.vmtx)"},
    {"//server/share/Sessions/a.vmtx", R"(\\server\share\Sessions\a.vmtx)"},
    {"C:\\Sessions\\\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.vmtx", "C:\\Sessions\\\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.vmtx"},
};

// A path that starts with a single backslash has no drive of its own and takes that of the
// session, so \Media\b.wav beside a session on D: lies on D:. A path with its own drive ignores
// the session.
constexpr FromPathCase kFromPaths[] = {
    {R"(..\Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(C:\Media\b.wav)"},
    {"../Media/b.wav", R"(C:\Sessions\a.vmtx)", R"(C:\Media\b.wav)"},
    {R"(Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(C:\Sessions\Media\b.wav)"},
    {R"(D:\Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(D:\Media\b.wav)"},
    {R"(\Media\b.wav)", R"(D:\Sessions\a.vmtx)", R"(D:\Media\b.wav)"},
    {R"(Media\b.wav)", R"(\\server\share\Sessions\a.vmtx)", R"(\\server\share\Sessions\Media\b.wav)"},
    {R"(..\Media\b.wav)", R"(\\server\share\Sessions\a.vmtx)", R"(\\server\share\Media\b.wav)"},
};

// Drive, server and share are compared without regard to case. If they differ, no relative path
// can lead from one to the other, and the result is empty.
constexpr RelativeCase kRelativePaths[] = {
    {R"(C:\Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(..\Media\b.wav)"},
    {R"(C:\Sessions\Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(Media\b.wav)"},
    {R"(C:\b.wav)", R"(C:\Sessions\Chor\a.vmtx)", R"(..\..\b.wav)"},
    {"C:/Media/b.wav", "C:/Sessions/a.vmtx", R"(..\Media\b.wav)"},
    {R"(c:\Media\b.wav)", R"(C:\Sessions\a.vmtx)", R"(..\Media\b.wav)"},  // a drive in either case
    {R"(D:\Media\b.wav)", R"(C:\Sessions\a.vmtx)", ""},                    // two drives
    {R"(\\server\share\Media\b.wav)", R"(\\server\share\Sessions\a.vmtx)", R"(..\Media\b.wav)"},
    {R"(\\SERVER\Share\Media\b.wav)", R"(\\server\share\Sessions\a.vmtx)", R"(..\Media\b.wav)"},
    {R"(\\server\other\b.wav)", R"(\\server\share\Sessions\a.vmtx)", ""},  // two shares
    {R"(\\other\share\b.wav)", R"(\\server\share\Sessions\a.vmtx)", ""},   // two servers
    {R"(\\server\share\b.wav)", R"(C:\Sessions\a.vmtx)", ""},
    {"C:\\Medien\\\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.wav", R"(C:\Sessions\a.vmtx)",
     "..\\Medien\\\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.wav"},
};
#else
// The empty name between doubled separators disappears, as does a single dot, while two dots
// remove the name before them.
constexpr FullPathCase kFullPaths[] = {
    {"/Sessions/../Media/./b.wav", "/Media/b.wav"},
    {"/Sessions//a.vmtx", "/Sessions/a.vmtx"},
    {"/Sessions/\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.vmtx", "/Sessions/\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.vmtx"},
};

// Backslashes are taken as separators here too, so sessions written on the other platform find
// their media. In the last case, .. leaves Chor and the result lies in /Sessions/Media.
constexpr FromPathCase kFromPaths[] = {
    {"../Media/b.wav", "/Sessions/a.vmtx", "/Media/b.wav"},
    {"Media/b.wav", "/Sessions/a.vmtx", "/Sessions/Media/b.wav"},
    {"/Media/b.wav", "/Sessions/a.vmtx", "/Media/b.wav"},
    // Written on Windows.
    {R"(Media\b.wav)", "/Sessions/a.vmtx", "/Sessions/Media/b.wav"},
    {R"(..\Media\.\b.wav)", "/Sessions/Chor/a.vmtx", "/Sessions/Media/b.wav"},
};

// From /Sessions/Chor/a.vmtx to /b.wav there are two folders to leave, hence two parent names. The
// table has no empty result, since these paths share one root.
constexpr RelativeCase kRelativePaths[] = {
    {"/Media/b.wav", "/Sessions/a.vmtx", "../Media/b.wav"},
    {"/Sessions/Media/b.wav", "/Sessions/a.vmtx", "Media/b.wav"},
    {"/b.wav", "/Sessions/Chor/a.vmtx", "../../b.wav"},
    {"/Medien/\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.wav", "/Sessions/a.vmtx",
     "../Medien/\xE5\x90\x88\xE5\x94\xB1 \xF0\x9F\x8E\xB5.wav"},
};
#endif

TEST(Paths, FullPathsAreNormalised) {
    // The case's own path is printed on failure, since the loop runs all cases in one test.
    for (const FullPathCase& c : kFullPaths) EXPECT_EQ(ToUtf8(File(ToUtf16(c.path)).FullPath()), c.full) << c.path;
}

TEST(Paths, PathsAreTakenFromTheFolderOfTheSession) {
    for (const FromPathCase& c : kFromPaths) {
        EXPECT_EQ(ToUtf8(MakeFileFromPath(ToUtf16(c.path), File(ToUtf16(c.relativeTo))).Path()), c.file)
            << c.path << " from " << c.relativeTo;
    }
}

#ifndef _WIN32
// Every path of up to four names from a set with "." and "..", empty names
// (doubled separators) and a trailing separator, full or relative, resolves
// as std::filesystem resolves it.
TEST(Paths, PathsResolveAsTheFilesystemLibraryDoes) {
    // The last name is b with an umlaut in UTF-8, so the conversion to UTF-16 and back is tested
    // along with the resolving.
    const std::string names[] = {"a", "..", ".", "", "b\xC3\xBC"};
    std::vector<std::string> paths = {""};
    for (int length = 0; length < 4; ++length) {
        // The size is taken before the loop, because push_back makes the vector grow while it is
        // read. Each round multiplies it by six, from 1 to 6, 36, 216 and 1296 paths, some of them
        // repeated.
        const size_t before = paths.size();
        for (size_t i = 0; i < before; ++i) {
            // No separator goes after an empty start, so these paths stay relative; the variants
            // with a leading one are made below.
            for (const std::string& name : names) paths.push_back(paths[i] + (paths[i].empty() ? "" : "/") + name);
        }
    }
    const std::filesystem::path folder = "/Sessions/Chor";
    for (const std::string& relative : paths) {
        // For the empty path the second and third variants are both the root, while the first
        // stands for the session's folder itself.
        for (const std::string& path : {relative, "/" + relative, relative + "/"}) {
            const std::filesystem::path named(path);
            // The expected side works on the text alone and needs no such folder on disk. Trailing
            // separators count: the empty path gives /Sessions/Chor/ with its final slash.
            const std::filesystem::path expected =
                (named.is_absolute() ? named : folder / named).lexically_normal();
            EXPECT_EQ(ToUtf8(MakeFileFromPath(ToUtf16(path), File(u"/Sessions/Chor/a.vmtx")).Path()), expected.string())
                << '"' << path << '"';
        }
    }
    // An unpaired surrogate reads as U+FFFD, a pair as its character.
    EXPECT_EQ(MakeFileFromPath(u"x\xD800/\xD83C\xDFB5", File(u"/S/a.vmtx")).Path(), u"/S/x\xFFFD/\xD83C\xDFB5");
}
#endif

#ifndef _WIN32
// ".." leaves the folder the session really lies in, as the system resolves
// it, when the session is reached through a symbolic link to its folder;
// other relative paths keep the folder as named.
TEST(Paths, ParentNamesLeaveTheFolderTheSessionReallyLiesIn) {
    test::ScratchFolder folder;
    // The scratch folder may itself be reached through a link, so its real location is taken
    // first; otherwise the expected paths could name it differently from the result.
    const std::filesystem::path real = std::filesystem::canonical(folder.Folder());
    std::filesystem::create_directories(real / "projects/song");
    std::filesystem::create_directories(real / "projects/media");
    // The link stands beside projects but leads to projects/song. Going up from it by name alone
    // would give media next to the link, where no file exists; going up from the real folder gives
    // projects/media.
    std::filesystem::create_symlink(real / "projects/song", real / "link");
    folder.Write("projects/media/a.wav", "RIFF");
    const File session(ToUtf16((real / "link/session.vmtx").string()));
    for (int call = 0; call < 2; ++call) {  // the second from what the first kept
        const File found = MakeFileFromPath(u"../media/a.wav", session);
        EXPECT_EQ(ToUtf8(found.Path()), (real / "projects/media/a.wav").string());
        EXPECT_TRUE(found.Exists());
        // Without a parent name, the result keeps the link in its path. The file does not exist,
        // so the result cannot depend on finding it.
        EXPECT_EQ(ToUtf8(MakeFileFromPath(u"media/b.wav", session).Path()), (real / "link/media/b.wav").string());
    }
}
#endif

TEST(Paths, RelativePathsStayOnTheirVolume) {
    for (const RelativeCase& c : kRelativePaths) {
        // For two volumes the expected text is empty, which is how the function says that there is
        // no relative path.
        EXPECT_EQ(ToUtf8(MakeNormalizedRelativePath(File(ToUtf16(c.file)), File(ToUtf16(c.base)))), c.relative)
            << c.file << " from " << c.base;
    }
}

// Names beyond ASCII, and beyond the Basic Multilingual Plane, reach the file system whole.
TEST(Paths, ExistsFindsFilesByTheirFullNames) {
    test::ScratchFolder folder;
    const std::string japanese = "\xE5\x90\x88\xE5\x94\xB1";  // 合唱
    const std::string note = "\xF0\x9F\x8E\xB5";             // U+1F3B5
    const std::string names[] = {japanese + ".wav", "Chor " + note + ".wav", japanese + " " + note + ".wav"};
    for (const std::string& name : names) {
        // The name must be missing before the file is written, so that the later success comes
        // from this very file.
        EXPECT_FALSE(File(folder.Path16(name)).Exists()) << name;
        folder.Write(name, "RIFF");
        EXPECT_TRUE(File(folder.Path16(name)).Exists()) << name;
    }
    // Exists answers for files only: the scratch folder is there and still gives false, as does an
    // empty path.
    EXPECT_FALSE(File(ToUtf16(folder.Folder())).Exists()) << "a folder is no file";
    EXPECT_FALSE(File(u"").Exists());
}

// A session whose folder and media have Japanese names and U+1F3B5 finds its
// media by their relative paths, and writes them back the same way.
TEST(Paths, ASessionInANonAsciiFolderKeepsItsMediaByRelativePaths) {
    test::Harness harness;
    const std::string note = "\xF0\x9F\x8E\xB5";
    const std::string sessionFolder = "\xE3\x82\xBB\xE3\x83\x83\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3 " + note;  // セッション
    const std::string mediaFolder = "\xE7\xB4\xA0\xE6\x9D\x90";                                              // 素材
    // The path is written with a forward slash, in the XML as well as on disk, whatever the
    // platform.
    const std::string media = mediaFolder + "/\xE5\x90\x88\xE5\x94\xB1 " + note + ".wav";                    // 合唱
    // The path is built from UTF-16, so that on Windows the name does not pass through the narrow
    // code page, which may lack these characters.
    std::filesystem::create_directories(std::filesystem::path(ToUtf16(harness.folder.Path(sessionFolder + "/" + mediaFolder))));
    harness.folder.Write(sessionFolder + "/" + media, "RIFF");
    sim::Session session;
    // The absolute path leads nowhere, so the file can be found only through the relative one,
    // taken from the folder of the session.
    ASSERT_TRUE(harness.Import(session,
                               "<vmtx><files><file id='1' absolutePath='/gone/take.wav' relativePath='" + media +
                                   "'/></files></vmtx>",
                               sessionFolder + "/a.vmtx"));
    ASSERT_EQ(session.files.size(), 1u);
    EXPECT_EQ(ToUtf8(session.files[0]->path), harness.folder.Path(sessionFolder + "/" + media));
    // The export goes to another file in the same folder, so the relative path to the media must
    // come out as it went in.
    const auto document = harness.Export(session, sessionFolder + "/b.vmtx");
    ASSERT_TRUE(document);
    // The text is searched for with the platform's own separators, since those are what the export
    // writes. The whole document is printed if it is not found.
    EXPECT_NE(document->find("relativePath=\"" + test::NativeSeparators(media) + "\""), std::string::npos) << *document;
}

}  // namespace
}  // namespace vspl

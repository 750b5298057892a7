// The session header, its name and the media files, both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/qelcore_testing.h"
#include "tests/support/harness.h"
#include "xml/writer_testing.h"

namespace vspl {
namespace {

using test::CallsTo;
using test::Harness;
using test::InSession;
using test::ToUtf16;

// A missing channel type makes no call, so the host keeps its own, while sample rate, duration and
// bit depth are set to defaults. A document without a version is described as 4.0. The last call
// comes from the end of the session element and is made even without a session state section.
TEST(SessionHeader, DefaultsWhenTheSessionHasNoAttributes) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, "<vmtx><session/></vmtx>"));
    const std::vector<std::string> expected = {
        "HostSession.SetSampleRate(48000)",
        "HostSession.SetDuration(0)",
        "HostSession.SetBitDepth(32)",
        "HostSession.SetFormatDescription(\"Korvane Velomar 4.0 Multitrack Session\")",
        "HostSession.SetCurrentTime(0)",
    };
    EXPECT_EQ(CallsTo(session, "HostSession.Set"), expected);
}

// The calls follow the reader's own order and not that of the attributes, so the channel type
// comes first although it is written fourth. The duration is 2 to the power 33 and needs 64 bits.
// Neither appBuild nor the unknown attribute leads to a setter call.
TEST(SessionHeader, AttributesReachTheHostInTheirForms) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, R"(<vmtx><session sampleRate="96000" duration="8589934592" bitDepth="24"
        audioChannelType="fivePointOne" appVersion="8.1" appBuild="8.1.0.7" unknown="x"/></vmtx>)"));
    const std::vector<std::string> expected = {
        "HostSession.SetChannelType(6)",
        "HostSession.SetSampleRate(96000)",
        "HostSession.SetDuration(8589934592)",
        "HostSession.SetBitDepth(24)",
        "HostSession.SetFormatDescription(\"Korvane Velomar 8.1 Multitrack Session\")",
        "HostSession.SetCurrentTime(0)",
    };
    EXPECT_EQ(CallsTo(session, "HostSession.Set"), expected);
}

TEST(SessionHeader, ChannelLayoutWordsAreComparedExactly) {
    struct Case {
        const char* word;
        const char* call;  // null: no call
    };
    // A word that does not match is skipped without failing the import. The host's numeric code
    // "2" is no substitute for the word "stereo".
    const Case cases[] = {{"mono", "HostSession.SetChannelType(1)"},
                          {"stereo", "HostSession.SetChannelType(2)"},
                          {"Stereo", nullptr},
                          {"2", nullptr},
                          {"", nullptr}};
    for (const Case& c : cases) {
        Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, std::string("<vmtx><session audioChannelType='") + c.word + "'/></vmtx>"));
        const auto calls = CallsTo(session, "HostSession.SetChannelType");
        EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.word;
    }
}

// Documents of version 4.0 (also those that name no version) kept the
// play-head in the selection start.
TEST(SessionHeader, ThePlayHeadComesFromTheSelectionInVersion40Documents) {
    const std::string state = R"(<sessionState ctiPosition="111"><selectionState selectionStart="222"/></sessionState>)";
    struct Case {
        const char* attributes;
        const char* position;
    };
    // "4.0.1" begins with "4.0" but takes its position from ctiPosition, so a prefix comparison
    // would break this case.
    const Case cases[] = {{"", "222"}, {" appVersion='4.0'", "222"}, {" appVersion='4.0.1'", "111"}, {" appVersion='8.1'", "111"}};
    for (const Case& c : cases) {
        Harness harness;
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, std::string("<vmtx><session") + c.attributes + ">" + state + "</session></vmtx>"));
        // The last call is the one that counts, because the session state section has already set
        // the time to 111 before the session element ends.
        EXPECT_EQ(CallsTo(session, "HostSession.SetCurrentTime").back(),
                  std::string("HostSession.SetCurrentTime(") + c.position + ")")
            << c.attributes;
    }
}

TEST(MediaFiles, PathsResolveToAnExistingFileAbsoluteFirst) {
    Harness harness;
    const std::string existing = harness.folder.Write("media/take.wav", "");
    std::filesystem::create_directories(harness.folder.Path("media"));
    harness.folder.Write("media/take.wav", "RIFF");
    harness.folder.Write("absolute.wav", "RIFF");
    const std::string absolute = harness.folder.Path("absolute.wav");
    const std::string missing = harness.folder.Path("gone.wav");
    const std::string relativeResolved = harness.folder.Path("media/take.wav");
    struct Case {
        std::string attributes;
        std::string path;
    };
    // An existing absolute path wins even when the relative one exists too. If it is missing, an
    // existing relative file takes its place, and if neither exists the absolute text is kept. A
    // relative path on its own is resolved against the document's folder whether or not the file
    // exists, and its ".." parts are removed. With no path at all the file is still added, with an
    // empty one.
    const Case cases[] = {
        {"absolutePath='" + absolute + "' relativePath='media/take.wav'", absolute},
        {"absolutePath='" + missing + "' relativePath='media/take.wav'", relativeResolved},
        {"absolutePath='" + missing + "' relativePath='media/none.wav'", missing},
        {"relativePath='media/../media/take.wav'", relativeResolved},
        {"relativePath='media/none.wav'", harness.folder.Path("media/none.wav")},
        {"absolutePath='" + missing + "'", missing},
        {"", ""},
    };
    for (const Case& c : cases) {
        sim::Session session;
        ASSERT_TRUE(harness.Import(session, "<vmtx><files><file id='3' " + c.attributes + "/></files></vmtx>"));
        ASSERT_EQ(session.files.size(), 1u);
        EXPECT_EQ(session.files[0]->path, ToUtf16(c.path)) << c.attributes;
    }
}

// The handler id wins over the handler name, so the first file gets VEL.FLAC although its name
// says Waveform Audio. A known name alone is turned into its id, here VEL.WAV, and an unknown one
// makes no call. A missing file id is passed as -1. The path is set even when empty, while the
// recovery id and the private settings are passed only where present.
TEST(MediaFiles, IdsHandlersAndOptionalTextsReachTheHost) {
    Harness harness;
    sim::Session session;
    ASSERT_TRUE(harness.Import(session, R"(<vmtx><files>
  <file id="2" absolutePath="/m/a.wav" mediaHandler="Waveform Audio" mediaHandlerID="VEL.FLAC"
        recoveryID="r-1" importerPrivateSettings="&lt;s/&gt;"/>
  <file mediaHandler="Waveform Audio"/>
  <file id="4" mediaHandler="Unknown Handler"/>
</files></vmtx>)"));
    const std::vector<std::string> expected = {
        "HostSession.AddFile(2)",
        "HostMediaFile.SetPath(\"/m/a.wav\")",
        "HostMediaFile.SetMediaHandler(\"VEL.FLAC\")",
        "HostMediaFile.SetRecoveryId(\"r-1\")",
        "HostMediaFile.SetImporterPrivateSettings(\"<s/>\")",
        "HostSession.AddFile(-1)",
        "HostMediaFile.SetPath(\"\")",
        "HostMediaFile.SetMediaHandler(\"VEL.WAV\")",
        "HostSession.AddFile(4)",
        "HostMediaFile.SetPath(\"\")",
    };
    std::vector<std::string> calls = CallsTo(session, "HostSession.AddFile");
    std::vector<std::string> fileCalls;
    // Two prefixes are gathered in one pass to keep their order in the journal, which shows that
    // the setters of one file come before the next file is added.
    for (const std::string& line : session.journal) {
        if (line.rfind("HostSession.AddFile", 0) == 0 || line.rfind("HostMediaFile.", 0) == 0) fileCalls.push_back(line);
    }
    EXPECT_EQ(fileCalls, expected);
}

TEST(MediaFiles, AFileTheHostRefusesIsIgnored) {
    Harness harness;
    sim::Session session;
    // The number is matched against the argument of the call, so this refuses the file with id 2
    // and not the second file.
    session.Refuse("HostSession.AddFile", 2);
    ASSERT_TRUE(harness.Import(session, "<vmtx><files><file id='2' absolutePath='/a'/><file id='3'/></files></vmtx>"));
    // The one path that arrives is the empty one of file 3. The path "/a" of the refused file must
    // not reach it.
    EXPECT_TRUE(CallsTo(session, "HostMediaFile.SetPath") == std::vector<std::string>{"HostMediaFile.SetPath(\"\")"});
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

class SessionExport : public ::testing::Test {
protected:
    // The client version is set through a free function and belongs to no session or harness, so
    // without this reset a value from one test would carry over into the next.
    void TearDown() override { qelcore::testing::SetClientVersion(u"8.1.0", u"1"); }
};

TEST_F(SessionExport, HeaderAttributesAndTheVersionRoot) {
    qelcore::testing::SetClientVersion(u"8.1.0", u"123");
    Harness harness;
    sim::Session session;
    session.formatVersion = {4, 0};
    session.sampleRate = 44100;
    // The writer has no word for code 7 and falls back to "stereo".
    session.channelType = 7;
    session.duration = -5;
    session.bitDepth = 16;
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<vmtx version=\"4.0\">"), std::string::npos);
    EXPECT_NE(document->find("<session appBuild=\"8.1.0.123\" appVersion=\"8.1\" audioChannelType=\"stereo\" "
                             "bitDepth=\"16\" duration=\"-5\" sampleRate=\"44100\">"),
              std::string::npos)
        << *document;
    // The name and the file list are written as empty elements even when there is nothing to put
    // in them.
    EXPECT_NE(document->find("<name/>"), std::string::npos);
    EXPECT_NE(document->find("<files/>"), std::string::npos);
    EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
}

// What an export asks the session, in the writers' order: the header's four
// numbers, the name, the session's other sections, the files and the audio
// device, with progress 1 to 4 of 7 around the three top-level sections.
TEST_F(SessionExport, TheSessionIsAskedInTheWritersOrder) {
    using Calls = std::vector<std::string>;
    // Both cases below share these calls, because they come before the point where the second case
    // fails.
    const Calls header = {
        "HostSessionSource.ReportProgress(1, 7, 0, 0)", "HostSessionSource.GetFormatVersion()",
        "HostSessionSource.GetSampleRate()", "HostSessionSource.GetChannelType()", "HostSessionSource.GetDuration()",
        "HostSessionSource.GetBitDepth()"};
    struct Case {
        const char* name;
        std::optional<uint64_t> failingOperation;  // of the document writer
        Calls afterHeader;
    };
    const Case cases[] = {
        {"complete",
         std::nullopt,
         {"HostSessionSource.GetName()", "HostString.GetChars()", "HostSessionSource.GetVideoTrackCount()",
          "HostSessionSource.GetTrackCount()", "HostSessionSource.GetCurrentTime()",
          "HostSessionSource.GetSmpteStart()", "HostSessionSource.GetSelection()", "HostSessionSource.GetViewState()",
          "HostSessionSource.GetTimeFormat()", "HostSessionSource.GetLinkToDefaultTimeSettings()",
          "HostSessionSource.GetTempo()", "HostSessionSource.GetMixingOptions()", "HostSessionSource.GetXmpMetadata()",
          "HostString.GetChars()", "HostSessionSource.GetClipGroupCount()", "HostSessionSource.GetMetronome()",
          "HostSessionSource.GetProperties()", "HostSessionSource.ReportProgress(2, 7, 0, 0)",
          "HostSessionSource.GetFileCount()", "HostSessionSource.GetFile(0)", "HostMediaFileSource.GetID()",
          "HostMediaFileSource.GetPath()", "HostString.GetChars()", "HostMediaFileSource.GetMediaHandler()",
          "HostString.GetChars()", "HostMediaFileSource.GetRecoveryId()", "HostString.GetChars()",
          "HostMediaFileSource.GetImporterPrivateSettings()", "HostString.GetChars()",
          "HostSessionSource.ReportProgress(3, 7, 0, 0)", "HostSessionSource.GetInputDevice()",
          "HostString.GetChars()", "HostSessionSource.GetOutputDevice()", "HostString.GetChars()",
          "HostSessionSource.GetInputPortCount()", "HostSessionSource.GetOutputPortCount()",
          "HostSessionSource.ReportProgress(4, 7, 0, 0)"}},
        // The `session` element cannot be opened: its step is still
        // reported, and nothing after it is asked.
        {"failing session section", 1, {"HostSessionSource.ReportProgress(2, 7, 0, 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness;
        sim::Session session;
        session.AddFile(4);
        testing::FailWriterOperation(c.failingOperation);
        // The serializer is called directly because the test needs its plain success value, which
        // must be false in the failing case.
        const bool exported = harness.serializer.Write(ToUtf16(harness.folder.Path("out.vmtx")),
                                                       HostPtr<HostSessionSource>(session.ExportSide()));
        // The injected failure is cleared before any check runs, so it cannot reach a later
        // document.
        testing::FailWriterOperation(std::nullopt);
        EXPECT_EQ(exported, !c.failingOperation);
        Calls expected = header;
        expected.insert(expected.end(), c.afterHeader.begin(), c.afterHeader.end());
        // The complete journal is compared, so one extra question or a changed order fails the
        // test. Adding a question to a writer means adding it here too.
        EXPECT_EQ(session.journal, expected);
        EXPECT_EQ(session.Leaks(), std::vector<std::string>{});
    }
}

TEST_F(SessionExport, ApplicationVersionIsTheClientVersionCutAtItsLastStop) {
    struct Case {
        const char16_t* version;
        const char* appVersion;
    };
    const Case cases[] = {{u"8.1.0", "8.1"}, {u"9", "9"}, {u"10.0.2.5", "10.0.2"}};
    for (const Case& c : cases) {
        qelcore::testing::SetClientVersion(c.version, u"7");
        Harness harness;
        sim::Session session;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        EXPECT_NE(document->find(std::string("appVersion=\"") + c.appVersion + "\""), std::string::npos);
    }
}

TEST_F(SessionExport, ChannelLayoutWords) {
    struct Case {
        uint32_t code;
        const char* word;
    };
    // Codes 0 and 7 have no word and come out as "stereo". Reading is stricter, since a word it
    // does not know sets no channel type at all.
    for (const Case& c : {Case{1, "mono"}, Case{2, "stereo"}, Case{6, "fivePointOne"}, Case{0, "stereo"}, Case{7, "stereo"}}) {
        Harness harness;
        sim::Session session;
        session.channelType = c.code;
        const auto document = harness.Export(session);
        ASSERT_TRUE(document);
        EXPECT_NE(document->find(std::string("audioChannelType=\"") + c.word + "\""), std::string::npos) << c.code;
    }
}

TEST_F(SessionExport, MediaFilesWithRelativePathsAndHandlerNames) {
    Harness harness;
    sim::Session session;
    sim::MediaFile& inFolder = session.AddFile(2);
    // The audio file is not created in this test, so the relative path must be worked out from the
    // path text without needing the file on disk.
    inFolder.path = ToUtf16(harness.folder.Path("media/a.wav"));
    inFolder.mediaHandler = u"VEL.WAV";
    inFolder.recoveryId = u"rec";
    inFolder.importerPrivateSettings = u"settings";
    sim::MediaFile& bare = session.AddFile(5);
    // A handler id without a known name is written alone, with no mediaHandler attribute. This
    // file's empty path, recovery id and settings leave no attributes either.
    bare.mediaHandler = u"custom.handler";
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<file absolutePath=\"" + harness.folder.Path("media/a.wav") +
                             "\" id=\"2\" importerPrivateSettings=\"settings\" mediaHandler=\"Waveform Audio\" "
                             "mediaHandlerID=\"VEL.WAV\" recoveryID=\"rec\" relativePath=\"" +
                             test::NativeSeparators("media/a.wav") + "\"/>"),
              std::string::npos)
        << *document;
    EXPECT_NE(document->find("<file id=\"5\" mediaHandlerID=\"custom.handler\"/>"), std::string::npos) << *document;
}

// A relative path is written against the folder of the document being
// written, not of the one the session was read from.
TEST_F(SessionExport, RelativePathsFollowTheDocumentToItsNewFolder) {
    Harness harness;
    std::filesystem::create_directories(harness.folder.Path("a/media"));
    std::filesystem::create_directories(harness.folder.Path("b"));
    const std::string media = harness.folder.Write("a/media/take.wav", "");
    sim::Session session;
    // Reading resolves the path against folder a, so the session holds the full path of
    // a/media/take.wav. Writing into folder b must then go up one level, giving
    // ../a/media/take.wav and not the text that was read.
    ASSERT_TRUE(harness.Import(session, R"(<vmtx><files><file id="1" relativePath="media/take.wav"/></files></vmtx>)",
                               "a/session.vmtx"));
    const auto document = harness.Export(session, "b/moved.vmtx");
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<file absolutePath=\"" + media + "\" id=\"1\" relativePath=\"" +
                             test::NativeSeparators("../a/media/take.wav") + "\"/>"),
              std::string::npos)
        << *document;
}

TEST_F(SessionExport, ARefusedFileIsPassedOver) {
    Harness harness;
    sim::Session session;
    session.AddFile(1);
    session.AddFile(2);
    // Here the number is the position in the file list, so the file with id 1 is refused. The
    // export goes on and still succeeds with the second file.
    session.Refuse("HostSessionSource.GetFile", 0);
    const auto document = harness.Export(session);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->find("id=\"1\""), std::string::npos);
    EXPECT_NE(document->find("<file id=\"2\"/>"), std::string::npos);
}

// Export after import gives back the same host values and the same ids.
TEST(SessionRoundTrip, HeaderAndFilesSurviveExportAndImport) {
    Harness harness;
    sim::Session original;
    // The name mixes an accented letter, characters that XML must escape, and a symbol beyond the
    // 16-bit range that takes a surrogate pair in UTF-16, so a loss in any of these conversions
    // shows.
    original.name = u"Bl\u00e4ser & <Streicher> \U0001F3BA";
    original.sampleRate = 88200;
    original.channelType = 1;
    original.duration = 1234567890123;
    original.bitDepth = 24;
    original.EnsureProperties();  // `properties` is always written, so reading it makes a holder
    // The ids are out of order on purpose, so a writer or reader that sorts or renumbers files
    // would change the dump.
    for (int32_t id : {7, 3, 42}) {
        sim::MediaFile& file = original.AddFile(id);
        // These files are not created on disk. Reading then finds neither the absolute nor the
        // relative one and keeps the absolute path, which is what lets the paths survive. The
        // space and the accented letter test the path conversion as well.
        file.path = ToUtf16(harness.folder.Path("m" + std::to_string(id) + " \u00e9.wav"));
        file.mediaHandler = u"VEL.MP3";
        file.recoveryId = u"r" + ToUtf16(std::to_string(id));
    }
    const auto first = harness.Export(original, "first.vmtx");
    ASSERT_TRUE(first);
    sim::Session copy;
    ASSERT_TRUE(harness.ImportFile(copy, harness.folder.Path("first.vmtx")));
    // This must happen before the dumps are compared, since the original has no description and
    // the copy gained one on import.
    copy.formatDescription.clear();  // the reader adds it; the writer has no place for it
    EXPECT_EQ(copy.Dump(), original.Dump());
    // Written to the same folder as the first document, so the relative paths come out alike and
    // the two texts can be compared whole.
    const auto second = harness.Export(copy, "second.vmtx");
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
}

}  // namespace
}  // namespace vspl

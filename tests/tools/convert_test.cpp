// vmtx convert: sessions to DAWproject archives valid against the format's
// own schemas, back again without losing what the mapping carries, and
// archives that must be refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/schema.h"
#include "tests/support/vmtx_command.h"
#include "tools/zip_archive.h"

namespace vspl {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using test::Outcome;
using test::RunVmtx;
using test::ScratchFolder;
using Json = nlohmann::json;

const std::string kSchemas = VMTX_DAWPROJECT_SCHEMAS;

class Convert : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_regular_file(kSchemas + "/Project.xsd")) {
            GTEST_SKIP() << "the DAWproject schemas are not in " << kSchemas
                         << " (the shared folder beside the clone); the converter tests need them";
        }
    }

    Outcome Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "convert");
        arguments.push_back("--schemas");
        arguments.push_back(kSchemas);
        return RunVmtx(folder_, arguments);
    }

    // The archive's entry, or "" (with a failure) when it cannot be read.
    std::string Entry(const std::string& archive, const std::string& name) {
        tool::ZipReader reader;
        std::string error;
        std::string bytes;
        EXPECT_TRUE(reader.Open(archive, error) && reader.Read(name, 1 << 30, bytes, error)) << error;
        return bytes;
    }

    // Both documents of the archive follow their schemas.
    void ExpectValid(const std::string& archive) {
        const std::string project = folder_.Write("project.xml", Entry(archive, "project.xml"));
        const std::string metadata = folder_.Write("metadata.xml", Entry(archive, "metadata.xml"));
        EXPECT_EQ(test::SchemaFindings(project, kSchemas + "/Project.xsd", "Project"), "") << archive;
        EXPECT_EQ(test::SchemaFindings(metadata, kSchemas + "/MetaData.xsd", "MetaData"), "") << archive;
    }

    std::string Archive(const std::string& name, const std::vector<tool::ZipEntry>& entries) {
        std::string bytes;
        std::string error;
        EXPECT_TRUE(tool::BuildZip(entries, bytes, error)) << error;
        return folder_.Write(name, bytes);
    }

    ScratchFolder folder_;
};

TEST_F(Convert, SampleSessionBecomesAProjectValidAgainstBothSchemas) {
    ASSERT_EQ(RunVmtx(folder_, {"sample", folder_.Path("sample.vmtx")}).status, 0);
    const Outcome outcome = Run({folder_.Path("sample.vmtx"), folder_.Path("sample.dawproject")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    ExpectValid(folder_.Path("sample.dawproject"));

    // The main mapping, one value of each kind, at 96000 samples a second.
    const std::string project = Entry(folder_.Path("sample.dawproject"), "project.xml");
    for (const char* expected : {
             R"(<Tempo id="tempo" name="Tempo" unit="bpm" value="123.5"/>)",
             R"(<TimeSignature id="timesignature" denominator="8" numerator="7"/>)",
             R"(<Track id="video20" contentType="video" name="Bühne 🎬 &lt;Main&gt; &amp; &quot;Cam&quot;" color="#8000FF"/>)",
             R"(<Track id="track3" contentType="audio" name="Bläser&#9;🎺&#10;Satz" color="#00FF40">)",
             R"(<Channel id="channel3" role="regular" audioChannels="2" destination="channel2" solo="false">)",
             R"(<Channel id="channel2" role="submix" audioChannels="2" destination="channel1" solo="true">)",
             R"(<Channel id="channel1" role="master" audioChannels="6" solo="false">)",
             R"(<Vst3Plugin id="device3_0" deviceID="{A1B2C3D4-0002}" deviceName="Reverb &lt;Hall&gt; &amp; Room 🎺" deviceRole="audioFX" loaded="true" name="Reverb &lt;Hall&gt; &amp; Room 🎺">)",
             R"(<RealParameter id="param3_0_3" parameterID="3" name="Gain 'dB' 🎺" unit="linear" value="-12.5"/>)",
             R"(<Enabled id="enabled3_3" name="On/Off" value="false"/>)",
             R"(<State path="plugins/state3_0.vstpreset"/>)",
             R"(<Mute id="mute3" name="Mute" value="true"/>)",
             R"(<Pan id="pan3" name="Pan &lt;C&gt;" max="1" min="0" unit="normalized" value="0.5"/>)",
             R"(<Send id="send3_0" destination="channel2" type="pre">)",
             R"(<Volume id="sendvolume3_0" name="Send &quot;A&quot;" unit="linear" value="0.375"/>)",
             R"(<Send id="send3_1" type="post">)",
             R"(<Volume id="volume3" name="Fader" unit="linear" value="0.8125"/>)",
             R"(<Clip time="1" duration="5" contentTimeUnit="seconds" playStart="0.010416666666666666" loopStart="0.010416666666666666" loopEnd="5.010416666666667" fadeTimeUnit="seconds" fadeInTime="0.1" fadeOutTime="0.10416666666666667" enable="true" name="Intro &amp; &lt;Fanfare&gt; 🎺 " color="#00FFFF" comment="Take 3 – &quot;gut&quot; &amp; &lt;laut&gt; 🎺">)",
             R"(<Audio id="audio10_1" timeUnit="seconds" channels="2" duration="5.010416666666667" sampleRate="96000">)",
             R"(<File external="true" path="/media/Bläser 🎺/take &amp; &lt;1&gt;.wav"/>)",
             R"(<Target expression="gain"/>)",
             R"(<Clip time="29.125" duration="9.375" contentTimeUnit="seconds" playStart="0.0625625" name="Nah &quot;Solo&quot;" color="#0040FF">)",
             R"(<Video id="videomedia31_3" timeUnit="seconds" channels="2" duration="28.15628125" sampleRate="96000">)",
             "<Target parameter=\"volume3\"/>\n"
             "          <RealPoint interpolation=\"linear\" time=\"0\" value=\"0.8125\"/>\n"
             "          <RealPoint interpolation=\"hold\" time=\"0.5\" value=\"0.5\"/>",
             "<Target parameter=\"mute3\"/>\n          <BoolPoint time=\"0\" value=\"true\"/>",
         }) {
        EXPECT_NE(project.find(expected), std::string::npos) << "missing: " << expected;
    }
    EXPECT_THAT(Entry(folder_.Path("sample.dawproject"), "metadata.xml"),
                HasSubstr("<Title>Bläser &amp; &lt;Streicher&gt; &quot;Live&quot; 's 🎺</Title>"));
    // The preset chunk inside a VST3 preset of the component's class id.
    const std::string preset = Entry(folder_.Path("sample.dawproject"), "plugins/state3_0.vstpreset");
    EXPECT_EQ(preset.substr(0, 4) + preset.substr(8, 32), "VST3A1B2C3D40002" + std::string(20, '0'));
    EXPECT_THAT(preset, HasSubstr(std::string("\x00\x01\x7F\x80\xFF<&>\"\n", 10)));
    EXPECT_THAT(outcome.err, HasSubstr("lost: takes: 3 (clip 10 "));
}

// What a round trip may change, by the path of the value in `vmtx diff`'s
// lines (names, quoted texts and numbers left out), and the loss report's
// kinds of which one must name it. Every other difference is a fault.
struct AllowedDifference {
    const char* path;  // a regular expression
    std::vector<std::string> kinds;
};

const std::vector<AllowedDifference> kAllowedDifferences = {
    {"^(channelType|duration|bitDepth)$", {"session channel type, bit depth and length"}},
    {"^file / (recoveryId|mediaHandler|importerPrivateSettings)$", {"media file recovery ids, handlers and importer settings"}},
    {"^file$", {"media files no clip uses"}},
    {"^(video )?track / (selected|minimized|height|visible|automationLaneOpen)$", {"track view state"}},
    {"^track / (recordArmed|monitoring|soloSafe)$", {"record arm, monitoring and solo safe"}},
    {"^track / (inputId|hardwareOutputId)$", {"hardware routing"}},
    {"^track / (phaseInverted|sumToMono)$", {"phase and sum-to-mono switches"}},
    {"^track / (preRendered|preRenderedFile)$", {"pre-rendering"}},
    {"^track / automationMode$", {"automation modes"}},
    {"/ editParameters$", {"edit parameters"}},
    {"^track / effectsRack (mix|input|output|preFader)$", {"effects rack mix, input and output components"}},
    {"^track / eq$", {"track equalisers"}},
    {"(editorRect (left|top|width|height)| editorVisible)$", {"plug-in editor state"}},
    {" powered$", {"component power"}},
    {" componentGuid$", {"mixer component GUIDs and presets"}},
    {"/ parameter / (name|safeDuringWrite)$", {"parameter names and flags"}},
    {"/ parameter$", {"component parameters without a DAWproject field"}},
    {"/ automation of parameter$", {"automation of parameters without a DAWproject field"}},
    {"/ enableSplines$", {"automation splines"}},
    {"/ keyframe / selected$", {"keyframe selection"}},
    {"mute / (automation of parameter / keyframe|parameter) / value$", {"mute levels other than 0 and 1"}},
    {"mute / automation of parameter / keyframe / hold$", {"linear mute automation (written as steps)"}},
    {"/ slot / (inputChannels|outputChannels|sideChainChannels)$", {"slot channel maps and side chains"}},
    {"/ sendList / slot / destComponentIndex$", {"send destination component indices"}},
    {"/ sendList / slot / outputId$", {"send outputs that are no track"}},
    {"/ clip / takes$", {"takes"}},
    {"/ clip / stretch$", {"stretch settings"}},
    {"/ clip / (zOrder|selected|lockedInTime|offline)$", {"clip z-order, selection, lock and offline state"}},
    {"/ clip / channelSources$", {"clip channel maps"}},
    {"/ clip / (autoCrossfade|crossFadeHeadClipId|crossFadeTailClipId)$", {"crossfade links"}},
    {"/ clip / effectsRack$", {"clip effects racks"}},
    {"/ clip / fade(In|Out) (type|shape|crossFadeLinkType)$", {"fade curve shapes"}},
    {"/ clip / fade(In|Out) (startPoint|endPoint)$", {"fades that do not touch the clip's ends"}},
    {"/ clip / (gain|pan) / parameter / value$", {"clip levels under an envelope"}},
    {"/ clip / name$", {"characters XML 1.0 cannot hold"}},
    {"/ clip / mute name$", {"component names"}},
    {"/ clip / format$", {"video frame formats"}},
    {"^metronome$", {"metronome"}},
    {"^clip group$", {"clip groups"}},
    {"^(inputDevice|outputDevice|input port|output port)$", {"audio device and its ports"}},
    {"^(currentTime|selection (start|duration)|viewState .*)$", {"view state (current time, selection, scroll and zoom)"}},
    {"^(timeFormat .*|smpteStart|linkToDefaultTimeSettings)$", {"time format and SMPTE start"}},
    {"^mixingOptions .*$", {"mixing options"}},
    {"^xmpMetadata$", {"XMP packet"}},
    {"^property$", {"properties without a metadata field"}},
    {"^tempo subdivisions$", {"tempo subdivisions"}},
};

// The path of a `vmtx diff` line without its names and numbers:
// `track 3 "Drums" / clip 7 / fadeIn shape: 3 -> 0` gives `track / clip / fadeIn shape`.
std::string DifferencePath(const std::string& line) {
    std::string path = std::regex_replace(line, std::regex(R"("(?:[^"\\]|\\.)*")"), "");
    path = path.substr(0, path.find(": "));
    path = std::regex_replace(path, std::regex("[0-9]+"), "");
    path = std::regex_replace(path, std::regex(" +"), " ");
    path = std::regex_replace(path, std::regex(" $"), "");
    return path;
}

std::set<std::string> ReportedKinds(const Json& report) {
    std::set<std::string> kinds;
    for (const Json& entry : report["lost"]) kinds.insert(entry["kind"].get<std::string>());
    return kinds;
}

// A hue travels as an 8-bit colour: within a step of one channel.
bool IsColourRounding(const std::string& line) {
    std::smatch numbers;
    if (!std::regex_search(line, numbers, std::regex(R"(hue: (-?[0-9.e-]+) -> (-?[0-9.e-]+)$)"))) return false;
    return std::fabs(std::stod(numbers[1]) - std::stod(numbers[2])) <= 1.0 / (6 * 255);
}

TEST_F(Convert, RoundTripKeepsEveryValueTheMappingCarries) {
    ASSERT_EQ(RunVmtx(folder_, {"sample", folder_.Path("sample.vmtx")}).status, 0);
    ASSERT_EQ(RunVmtx(folder_, {"generate", folder_.Path("generated.vmtx"), "0.3", "7"}).status, 0);
    for (const std::string name : {"sample", "generated"}) {
        SCOPED_TRACE(name);
        const std::string original = folder_.Path(name + ".vmtx");
        const std::string archive = folder_.Path(name + ".dawproject");
        const std::string back = folder_.Path(name + "-back.vmtx");
        Outcome there = Run({original, archive, "--report", folder_.Path("there.json")});
        ASSERT_EQ(there.status, 0) << there.err;
        ExpectValid(archive);
        Outcome again = Run({archive, back, "--report", folder_.Path("back.json")});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_THAT(test::SchemaFindings(back), "");

        std::set<std::string> kinds = ReportedKinds(Json::parse(test::ReadFile(folder_.Path("there.json"))));
        const Outcome difference = RunVmtx(folder_, {"diff", original, back});
        std::istringstream lines(difference.out);
        for (std::string line; std::getline(lines, line);) {
            if (IsColourRounding(line)) continue;
            const std::string path = DifferencePath(line);
            const auto allowed = std::find_if(kAllowedDifferences.begin(), kAllowedDifferences.end(),
                                              [&](const AllowedDifference& a) { return std::regex_search(path, std::regex(a.path)); });
            if (allowed == kAllowedDifferences.end()) {
                ADD_FAILURE() << "a value the mapping carries changed: " << line;
                continue;
            }
            const bool reported = std::any_of(allowed->kinds.begin(), allowed->kinds.end(),
                                              [&](const std::string& kind) { return kinds.count(kind) != 0; });
            EXPECT_TRUE(reported) << "lost without a report: " << line;
        }
    }
    // The sample's media files do not exist: kept, reported, their formats guessed.
    const Json back = Json::parse(test::ReadFile(folder_.Path("back.json")));
    EXPECT_THAT(back.dump(), HasSubstr("external media files that do not exist (kept as missing)"));
}

TEST_F(Convert, LossReportCountsAndNamesTheObjects) {
    ASSERT_EQ(RunVmtx(folder_, {"sample", folder_.Path("sample.vmtx")}).status, 0);
    const Outcome outcome = Run({folder_.Path("sample.vmtx"), folder_.Path("sample.dawproject"), "--report", folder_.Path("report.json")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Json report = Json::parse(test::ReadFile(folder_.Path("report.json")));
    const auto kind = [&](const std::string& section, const std::string& name) {
        for (const Json& entry : report[section]) {
            if (entry["kind"] == name) return entry;
        }
        return Json();
    };
    const Json takes = kind("lost", "takes");
    EXPECT_EQ(takes["count"], 3);
    EXPECT_EQ(takes["objects"][1], (Json{{"id", "clip 11"}, {"name", "Mitte\t\"B\"\r\nZeile 2"}}));
    EXPECT_EQ(kind("lost", "clip groups")["objects"][0], (Json{{"id", "clip group 40"}, {"name", "Chor <A> & \"B\" 🎶"}}));
    EXPECT_EQ(kind("lost", "metronome")["count"], 1);
    EXPECT_EQ(kind("lost", "XMP packet")["count"], 1);
    EXPECT_EQ(kind("guessed", "media formats (the file cannot be read)")["count"], 3);
    EXPECT_THAT(outcome.err, HasSubstr("guessed: media formats (the file cannot be read): 3 (file "));

    // --strict refuses the same conversion and writes nothing.
    const Outcome strict = Run({folder_.Path("sample.vmtx"), folder_.Path("strict.dawproject"), "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_THAT(strict.err, HasSubstr("lost: takes: 3"));
    EXPECT_THAT(strict.err, HasSubstr("--strict"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path("strict.dawproject")));
}

// A project another program might write: positions in beats, media inside
// the archive, and what a session cannot hold (notes, markers).
constexpr char kForeignProject[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Project version="1.0">
  <Application name="Elsewhere" version="2"/>
  <Transport><Tempo unit="bpm" value="90"/></Transport>
  <Structure>
    <Track id="t1" contentType="audio" name="Gtr"><Channel id="c1" role="regular" destination="c2"/></Track>
    <Track id="t2" contentType="audio" name="Main"><Channel id="c2" role="master"/></Track>
  </Structure>
  <Arrangement id="a">
    <Lanes timeUnit="beats" id="l">
      <Lanes track="t1" id="l1">
        <Clips id="cs">
          <Clip time="3" duration="6" playStart="1.5">
            <Audio id="au" channels="2" sampleRate="44100" duration="20" timeUnit="seconds"><File path="audio/gtr.wav"/></Audio>
          </Clip>
          %NOTES%
        </Clips>
      </Lanes>
    </Lanes>
    %MARKERS%
  </Arrangement>
</Project>
)";

std::string ForeignProject(bool withLosses) {
    std::string project = kForeignProject;
    const auto put = [&](const std::string& mark, const std::string& text) { project.replace(project.find(mark), mark.size(), text); };
    put("%NOTES%", withLosses ? R"(<Clip time="8" duration="1"><Notes id="n"><Note time="0" duration="1" channel="0" key="60"/></Notes></Clip>)" : "");
    put("%MARKERS%", withLosses ? R"(<Markers><Marker time="4" name="Verse"/></Markers>)" : "");
    return project;
}

TEST_F(Convert, ForeignProjectReadsWithBeatsAndEmbeddedMedia) {
    const std::string archive = Archive("foreign.dawproject", {{"project.xml", ForeignProject(true)}, {"audio/gtr.wav", "RIFF-bytes"}});
    const std::string out = folder_.Path("foreign.vmtx");
    const Outcome outcome = Run({archive, out, "--report", folder_.Path("report.json")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr("lost: notes: 1"));
    EXPECT_THAT(outcome.err, HasSubstr("lost: markers: 1"));

    const Outcome dump = RunVmtx(folder_, {"dump", out});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const Json session = Json::parse(dump.out);
    EXPECT_EQ(session["sampleRate"], 44100);
    EXPECT_EQ(session["tempo"]["beatsPerMinute"], 90.0);
    const Json& guitar = session["tracks"][0];
    EXPECT_EQ(guitar["name"], "Gtr");
    EXPECT_EQ(guitar["kind"], 1);
    EXPECT_EQ(guitar["outputTrackId"], session["tracks"][1]["id"]);
    EXPECT_EQ(session["tracks"][1]["kind"], 3);
    // 3 beats at 90 bpm are 2 seconds.
    const Json& clip = guitar["clips"][0];
    EXPECT_EQ(clip["startPoint"], 88200);
    EXPECT_EQ(clip["sourceDuration"], 176400);
    EXPECT_EQ(clip["sourceInPoint"], 44100);
    // The media file lands beside the session, under its archive name.
    const std::string media = folder_.Path("foreign.vmtx.media/audio/gtr.wav");
    EXPECT_EQ(session["files"][0]["path"], media);
    EXPECT_EQ(test::ReadFile(media), "RIFF-bytes");

    // Nothing lost: --strict passes.
    const std::string clean = Archive("clean.dawproject", {{"project.xml", ForeignProject(false)}, {"audio/gtr.wav", "RIFF"}});
    const Outcome strict = Run({clean, folder_.Path("clean.vmtx"), "--strict"});
    EXPECT_EQ(strict.status, 0) << strict.err;
    EXPECT_THAT(strict.err, Not(HasSubstr("lost:")));
}

TEST_F(Convert, BadArchivesAreRefusedAndLeaveNothingBehind) {
    const std::string valid = ForeignProject(false);
    std::string noApplication = valid;
    noApplication.erase(noApplication.find("<Application"), std::string(R"(<Application name="Elsewhere" version="2"/>)").size());
    std::string elsewhere = valid;
    elsewhere.replace(elsewhere.find("audio/gtr.wav"), 13, "../../gtr.wav");
    struct Case {
        const char* name;
        std::vector<tool::ZipEntry> entries;  // empty: the file is no archive
        const char* message;
    };
    const std::vector<Case> cases = {
        {"not a ZIP archive", {}, "is not a readable ZIP archive"},
        {"no project.xml", {{"metadata.xml", "<MetaData/>"}, {"audio/gtr.wav", "x"}}, "holds no project.xml"},
        {"a project against its schema", {{"project.xml", noApplication}}, "does not follow its schema"},
        {"a root other than Project", {{"project.xml", R"(<Track id="t"/>)"}}, "not 'Project'"},
        {"an absolute entry", {{"project.xml", valid}, {"audio/gtr.wav", "x"}, {"/tmp/evil.wav", "x"}}, "\"/tmp/evil.wav\", which names a place outside the archive"},
        {"a .. entry", {{"project.xml", valid}, {"audio/../../evil.wav", "x"}}, "\"audio/../../evil.wav\", which names a place outside the archive"},
        {"media it does not hold", {{"project.xml", valid}}, "\"audio/gtr.wav\", which the archive does not hold"},
        {"media outside the archive", {{"project.xml", elsewhere}}, "\"../../gtr.wav\", which the archive does not hold"},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        ScratchFolder folder;
        std::string bytes = "just text, no archive";
        std::string error;
        if (!bad.entries.empty()) {
            ASSERT_TRUE(tool::BuildZip(bad.entries, bytes, error)) << error;
        }
        const std::string archive = folder.Write("in.dawproject", bytes);
        const Outcome outcome = RunVmtx(folder, {"convert", archive, folder.Path("out.vmtx"), "--schemas", kSchemas});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_THAT(outcome.err, HasSubstr(bad.message));
        std::set<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Folder())) left.insert(entry.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"in.dawproject", "stdout", "stderr"}));
    }
}

}  // namespace
}  // namespace vspl

// vmtx convert: sessions to DAWproject archives valid against the format's
// own schemas, back again without losing what the mapping carries, and
// archives that must be refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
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

    // The session the tests convert: the sample, a generated one or the example.
    // "formats" is the sample with CLAP, AU and VST2 effects (one named "VST:") beside the VST3 ones.
    std::string Session(const std::string& name) {
        if (name == "example") return std::string(VMTX_EXAMPLES_DIR) + "/session.vmtx";
        if (name == "formats") {
            std::string text = test::ReadFile(Session("sample"));
            for (const auto& [from, to] : {std::pair{"\"VST3:Kompressor", "\"CLAP:Kompressor"},
                                           {"\"VST3:Limiter", "\"AU:Limiter"}, {"\"VST3:Hall", "\"VST2:Hall"},
                                           {"\"VST3:Reverb", "\"VST:Reverb"}}) {
                for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, std::strlen(from), to);
            }
            return folder_.Write("formats.vmtx", text);
        }
        const std::string path = folder_.Path(name + ".vmtx");
        const Outcome made = name == "sample" ? RunVmtx(folder_, {"sample", path})
                                              : RunVmtx(folder_, {"generate", path, "0.3", "7"});
        EXPECT_EQ(made.status, 0) << made.err;
        return path;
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

    // "-" writes the same archive to standard output.
    const Outcome piped = Run({folder_.Path("sample.vmtx"), "-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(Entry(folder_.Write("piped.dawproject", piped.out), "project.xml"), project);
}

// The view of an archive that @opendaw/lib-dawproject, a DAWproject library
// no one here wrote, reads (tests/dawproject/read_with_opendaw.mjs); null
// when the library is not installed (scripts/test.sh installs it with npm).
Json ReadWithOpendaw(const ScratchFolder& folder, const std::string& archive, std::string& why) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string modules =
        (cache && *cache ? std::string(cache) : std::string(home ? home : "") + "/.cache") + "/vmtx/npm/node_modules";
    const Outcome read = test::RunProgram(folder, "node", {VMTX_OPENDAW_READER, modules, archive});
    if (read.status == 0) return Json::parse(read.out);
    why = read.status == 2 || read.status == 127 ? "the second DAWproject reader cannot run: " + read.err
                                                 : "the second reader failed: " + read.err;
    return nullptr;
}

// The channel a component's first parameter sets, as vmtx dump gives it.
Json LevelOf(const Json& component) {
    if (component.is_null()) return nullptr;
    for (const Json& parameter : component["parameters"]) {
        if (parameter["index"] == 0 && !parameter["value"].is_null()) return parameter["value"];
    }
    return nullptr;
}

void ExpectSameLevel(const Json& read, const Json& component, const std::string& what) {
    const Json level = LevelOf(component);
    if (level.is_null()) {
        EXPECT_TRUE(read.is_null() || read["value"].is_null()) << what;
    } else {
        ASSERT_TRUE(read.is_object()) << what;
        EXPECT_FLOAT_EQ(read["value"].get<float>(), level.get<float>()) << what;
    }
}

// Automation the session holds, by the parameter id the archive targets.
struct Lane {
    Json keyframes;
    bool boolean;
};

void AddLane(std::map<std::string, Lane>& lanes, const Json& component, const std::string& id, bool boolean,
             int parameter = 0) {
    if (component.is_null()) return;
    for (const Json& automation : component["automation"]) {
        if (automation["parameter"] == parameter) lanes[id] = {automation["keyframes"], boolean};
    }
}

// What the second reader reports against the session it was written from:
// tracks and channels, sends, clips and their times, automation points.
void ExpectSecondReaderSeesSession(const Json& read, const Json& session) {
    const double rate = session["sampleRate"].get<double>();
    const auto seconds = [&](const Json& samples) { return samples.get<double>() / rate; };
    EXPECT_DOUBLE_EQ(read["tempo"].get<double>(), session["tempo"]["beatsPerMinute"].get<double>());
    EXPECT_EQ(read["timeSignature"], (Json{session["tempo"]["beatsPerBar"], session["tempo"]["noteLength"]}));

    std::map<std::string, Json> tracks;
    for (const Json& track : read["tracks"]) tracks[track["id"].get<std::string>()] = track;
    std::map<std::string, std::vector<Json>> clips;
    for (const Json& clip : read["clips"]) clips[clip["track"].get<std::string>()].push_back(clip);
    std::map<std::string, Json> points;
    for (const Json& lane : read["points"]) points[lane["parameter"].get<std::string>()] = lane["points"];

    const auto pathOf = [&](const Json& fileId) -> Json {
        for (const Json& file : session["files"]) {
            if (file["id"] == fileId) return file["path"];
        }
        return "";
    };
    const auto expectClips = [&](const std::string& trackId, const Json& expected) {
        const std::vector<Json>& got = clips[trackId];
        ASSERT_EQ(got.size(), expected.size()) << trackId;
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(trackId + " clip " + std::to_string(i));
            const Json& clip = expected[i];
            EXPECT_DOUBLE_EQ(got[i]["time"].get<double>(), seconds(clip["startPoint"]));
            EXPECT_DOUBLE_EQ(got[i]["duration"].get<double>(), seconds(clip["sourceDuration"]));
            EXPECT_DOUBLE_EQ(got[i]["playStart"].get<double>(), seconds(clip["sourceInPoint"]));
            EXPECT_EQ(got[i]["file"], pathOf(clip["fileId"]));
            for (const char* fade : {"fadeIn", "fadeOut"}) {
                const Json& time = got[i][std::string(fade) + "Time"];
                if (!clip.contains(fade) || clip[fade].is_null()) {
                    EXPECT_TRUE(time.is_null()) << fade;
                } else {
                    EXPECT_DOUBLE_EQ(time.get<double>(), (clip[fade]["endPoint"].get<double>() - clip[fade]["startPoint"].get<double>()) / rate) << fade;
                }
            }
        }
    };

    std::map<std::string, Lane> lanes;
    size_t expectedTracks = 0;
    for (const Json& video : session["videoTracks"]) {
        const std::string id = "video" + std::to_string(video["id"].get<int>());
        ASSERT_TRUE(tracks.count(id)) << id;
        EXPECT_EQ(tracks[id]["contentType"], "video");
        EXPECT_EQ(tracks[id]["name"], video["name"]);
        expectClips(id, video["clips"]);
        ++expectedTracks;
    }
    for (const Json& track : session["tracks"]) {
        if (track.value("metronome", false)) continue;  // no DAWproject track holds it
        const int trackId = track["id"].get<int>();
        const std::string id = "track" + std::to_string(trackId);
        SCOPED_TRACE(id);
        ASSERT_TRUE(tracks.count(id));
        ++expectedTracks;
        const Json& read = tracks[id];
        EXPECT_EQ(read["contentType"], "audio");
        EXPECT_EQ(read["name"], track["name"]);
        const Json& channel = read["channel"];
        const std::string kind = track["kind"].get<std::string>();
        bool fed = false;
        for (const Json& other : session["tracks"]) fed = fed || other["outputTrackId"] == trackId;
        EXPECT_EQ(channel["role"], kind == "masterTrack" ? "master" : kind == "audioTrack" ? "regular" : fed ? "submix" : "effect");
        const int output = track["outputTrackId"].get<int>();
        EXPECT_EQ(channel["destination"], output > 0 ? Json("channel" + std::to_string(output)) : Json());
        EXPECT_EQ(channel["solo"], track["solo"]);
        ExpectSameLevel(channel["volume"], track["fader"], "volume");
        ExpectSameLevel(channel["pan"], track["pan"], "pan");
        const Json mute = LevelOf(track["mute"]);
        EXPECT_EQ(channel["mute"], mute.is_null() ? Json() : Json(mute.get<float>() >= 0.5f)) << "mute";
        AddLane(lanes, track["fader"], "volume" + std::to_string(trackId), false);
        AddLane(lanes, track["pan"], "pan" + std::to_string(trackId), false);
        AddLane(lanes, track["mute"], "mute" + std::to_string(trackId), true);

        const Json sends = track["sendList"].is_null() ? Json::array() : track["sendList"]["slots"];
        ASSERT_EQ(channel["sends"].size(), sends.size());
        for (size_t i = 0; i < sends.size(); ++i) {
            const Json& send = sends[i];
            const std::string slot = std::to_string(trackId) + "_" + std::to_string(send["slotIndex"].get<int>());
            const int to = send["outputId"].get<int>();
            bool toTrack = false;
            for (const Json& other : session["tracks"]) toTrack = toTrack || other["id"] == to;
            EXPECT_EQ(channel["sends"][i]["destination"], toTrack ? Json("channel" + std::to_string(to)) : Json());
            EXPECT_EQ(channel["sends"][i]["type"], send["preFader"].get<bool>() ? "pre" : "post");
            ExpectSameLevel(channel["sends"][i]["volume"], send["sendComponent"], "send volume " + slot);
            AddLane(lanes, send["sendComponent"], "sendvolume" + slot, false);
            AddLane(lanes, send["panComponent"], "sendpan" + slot, false);
        }
        if (!track["effectsRack"].is_null()) {
            for (const Json& slot : track["effectsRack"]["slots"]) {
                for (const Json& automation : slot["component"]["automation"]) {
                    const std::string parameter = std::to_string(automation["parameter"].get<int64_t>());
                    AddLane(lanes, slot["component"],
                            "param" + std::to_string(trackId) + "_" + std::to_string(slot["slotIndex"].get<int>()) + "_" + parameter,
                            false, automation["parameter"].get<int>());
                }
            }
        }
        expectClips(id, track["clips"]);
    }
    EXPECT_EQ(tracks.size(), expectedTracks);

    EXPECT_EQ(points.size(), lanes.size());
    for (const auto& [id, lane] : lanes) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(points.count(id));
        const Json& got = points[id];
        ASSERT_EQ(got.size(), lane.keyframes.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const Json& keyframe = lane.keyframes[i];
            EXPECT_DOUBLE_EQ(got[i]["time"].get<double>(), seconds(keyframe["sampleOffset"]));
            if (lane.boolean) {
                EXPECT_EQ(got[i]["value"], keyframe["value"].get<float>() >= 0.5f);
            } else {
                EXPECT_FLOAT_EQ(got[i]["value"].get<float>(), keyframe["value"].get<float>());
                EXPECT_EQ(got[i]["interpolation"], keyframe["hold"].get<bool>() ? "hold" : "linear");
            }
        }
    }
}

TEST_F(Convert, AnotherLibraryReadsTheSessionBackFromTheArchive) {
    for (const std::string name : {"sample", "generated", "example"}) {
        SCOPED_TRACE(name);
        const std::string original = Session(name);
        const std::string archive = folder_.Path(name + ".dawproject");
        const Outcome converted = Run({original, archive});
        ASSERT_EQ(converted.status, 0) << converted.err;
        std::string why;
        const Json read = ReadWithOpendaw(folder_, archive, why);
        if (read.is_null()) {
            // CI has the npm registry: there the reader must run.
            if (std::getenv("CI")) FAIL() << why;
            GTEST_SKIP() << why << " (scripts/test.sh installs it with npm)";
        }
        const Outcome dump = RunVmtx(folder_, {"dump", original});
        ASSERT_EQ(dump.status, 0) << dump.err;
        ExpectSecondReaderSeesSession(read, Json::parse(dump.out));
    }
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
    {"/ slot / component componentId$", {"component id prefixes another one stands for"}},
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
    for (const std::string name : {"sample", "generated", "example", "formats"}) {
        SCOPED_TRACE(name);
        const std::string original = Session(name);
        const std::string archive = folder_.Path(name + ".dawproject");
        const std::string back = folder_.Path(name + "-back.vmtx");
        Outcome there = Run({original, archive, "--report", folder_.Path("there.json")});
        ASSERT_EQ(there.status, 0) << there.err;
        ExpectValid(archive);
        Outcome again = Run({archive, back, "--report", folder_.Path("back.json")});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_THAT(test::SchemaFindings(back), "");

        std::set<std::string> kinds = ReportedKinds(Json::parse(test::ReadFile(folder_.Path("there.json"))));
        // The metronome's track is listed with the others; it goes with the metronome.
        const Json metronome = Json::parse(RunVmtx(folder_, {"dump", original}).out)["metronome"];
        const std::string metronomeTrack =
            metronome.is_object() && metronome["trackId"].is_number() ? "track " + metronome["trackId"].dump() + " " : "";
        const Outcome difference = RunVmtx(folder_, {"diff", original, back});
        std::istringstream lines(difference.out);
        for (std::string line; std::getline(lines, line);) {
            if (IsColourRounding(line)) continue;
            const bool ofMetronome = !metronomeTrack.empty() && line.starts_with(metronomeTrack);
            const std::string path = ofMetronome ? "metronome" : DifferencePath(line);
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
    // Each plug-in format in its element, its state in its own kind of file.
    const std::string formats = Entry(folder_.Path("formats.dawproject"), "project.xml");
    for (const char* element : {"<ClapPlugin id=\"device3_3\"", "<AuPlugin id=\"device1_0\"", "<Vst2Plugin id=\"device2_0\"",
                                "<State path=\"plugins/state2_0.fxp\"/>", "<State path=\"plugins/state3_3.bin\"/>"}) {
        EXPECT_THAT(formats, HasSubstr(element));
    }
    EXPECT_EQ(Entry(folder_.Path("formats.dawproject"), "plugins/state2_0.fxp").substr(0, 12), std::string("CcnK\0\0\0\x3E", 8) + "FPCh");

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
  <Transport><Tempo id="tempo" unit="bpm" value="90"/></Transport>
  <Structure>
    <Track id="t1" contentType="audio" name="Gtr"><Channel id="c1" role="regular" destination="c2">%DEVICES%</Channel></Track>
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
  %SCENES%
</Project>
)";

std::string ForeignProject(bool withLosses) {
    std::string project = kForeignProject;
    const auto put = [&](const std::string& mark, const std::string& text) { project.replace(project.find(mark), mark.size(), text); };
    put("%DEVICES%", withLosses ? R"(<Devices><ClapPlugin id="synth" deviceRole="instrument" deviceName="Synth"/></Devices>)" : "");
    put("%NOTES%", withLosses ? R"(<Clip time="8" duration="1"><Notes id="n"><Note time="0" duration="1" channel="0" key="60"/></Notes></Clip>
          <Clip time="10" duration="1"><Clips id="nested"><Clip time="0" duration="1"><Audio id="au2" channels="2" sampleRate="44100" duration="20"><File path="audio/gtr.wav"/></Audio></Clip></Clips></Clip>)" : "");
    put("%MARKERS%", withLosses ? R"(<Markers><Marker time="4" name="Verse"/></Markers>
    <TempoAutomation id="ta" unit="bpm"><Target parameter="tempo"/><RealPoint time="0" value="90"/><RealPoint time="8" value="120"/></TempoAutomation>)" : "");
    put("%SCENES%", withLosses ? R"(<Scenes><Scene id="s1"><Lanes id="sl"/></Scene></Scenes>)" : "");
    return project;
}

// A 16-bit PCM WAV file of `frames` silent frames.
std::string Wav(uint16_t channels, uint32_t rate, uint32_t frames) {
    std::string bytes;
    const auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t data = frames * channels * 2;
    bytes += "RIFF";
    put(36 + data, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * channels * 2, 4);
    put(channels * 2, 2);
    put(16, 2);
    bytes += "data";
    put(data, 4);
    bytes.append(data, '\0');
    return bytes;
}

TEST_F(Convert, ForeignProjectReadsWithBeatsAndEmbeddedMedia) {
    const std::string wav = Wav(1, 22050, 11025);
    const std::string archive = Archive("foreign.dawproject", {{"project.xml", ForeignProject(true)}, {"audio/gtr.wav", wav}});
    const std::string out = folder_.Path("foreign.vmtx");
    const Outcome outcome = Run({archive, out, "--report", folder_.Path("report.json")});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char* lost : {"lost: notes: 1", "lost: markers: 1", "lost: nested clips: 1", "lost: tempo automation: 1",
                             "lost: instruments: 1 (track 1 \"Synth\")", "lost: clip launcher scenes and slots: 1"}) {
        EXPECT_THAT(outcome.err, HasSubstr(lost));
    }

    const Outcome dump = RunVmtx(folder_, {"dump", out});
    ASSERT_EQ(dump.status, 0) << dump.err;
    const Json session = Json::parse(dump.out);
    EXPECT_EQ(session["sampleRate"], 44100);
    EXPECT_EQ(session["tempo"]["beatsPerMinute"], 90.0);
    const Json& guitar = session["tracks"][0];
    EXPECT_EQ(guitar["name"], "Gtr");
    EXPECT_EQ(guitar["kind"], "audioTrack");
    EXPECT_EQ(guitar["outputTrackId"], session["tracks"][1]["id"]);
    EXPECT_EQ(session["tracks"][1]["kind"], "masterTrack");
    // 3 beats at 90 bpm are 2 seconds.
    const Json& clip = guitar["clips"][0];
    EXPECT_EQ(clip["startPoint"], 88200);
    EXPECT_EQ(clip["sourceDuration"], 176400);
    EXPECT_EQ(clip["sourceInPoint"], 44100);
    // The media file lands beside the session, under its archive name.
    const std::string media = folder_.Path("foreign.vmtx.media/audio/gtr.wav");
    EXPECT_EQ(session["files"][0]["path"], media);
    EXPECT_EQ(test::ReadFile(media), wav);
    // Written out again, the audio's format is that of the file, not the project's guess.
    const Outcome there = Run({out, folder_.Path("again.dawproject")});
    ASSERT_EQ(there.status, 0) << there.err;
    EXPECT_THAT(Entry(folder_.Path("again.dawproject"), "project.xml"),
                HasSubstr(R"(timeUnit="seconds" channels="1" duration="0.5" sampleRate="22050">)"));
    EXPECT_THAT(there.err, Not(HasSubstr("media formats")));

    // A second conversion does not overwrite those media, nor writes a session that needs others.
    const std::string other = Archive("other.dawproject", {{"project.xml", ForeignProject(false)}, {"audio/gtr.wav", "other"}});
    std::filesystem::remove(out);
    const Outcome again = Run({other, out});
    EXPECT_EQ(again.status, 1);
    EXPECT_THAT(again.err, HasSubstr("foreign.vmtx.media already exists"));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(test::ReadFile(media), wav);

    // Nothing lost: --strict passes.
    const std::string clean = Archive("clean.dawproject", {{"project.xml", ForeignProject(false)}, {"audio/gtr.wav", "RIFF"}});
    const Outcome strict = Run({clean, folder_.Path("clean.vmtx"), "--strict"});
    EXPECT_EQ(strict.status, 0) << strict.err;
    EXPECT_THAT(strict.err, Not(HasSubstr("lost:")));
}

// The archive with the entry `name` claiming `size` bytes unpacked, in its
// local and its central header alike.
std::string ClaimSize(std::string archive, const std::string& name, uint32_t size) {
    const auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i) archive[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    for (const auto& [signature, sizeAt, nameAt] : {std::tuple{std::string("PK\x03\x04"), 22, 30}, {std::string("PK\x01\x02"), 24, 46}}) {
        for (size_t at = archive.find(signature); at != std::string::npos; at = archive.find(signature, at + 1)) {
            if (archive.compare(at + nameAt, name.size(), name) == 0) put(at + sizeAt);
        }
    }
    return archive;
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
        uint32_t claimedProjectSize = 0;  // not 0: project.xml claims to unpack to that many bytes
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
        {"an entry too large to unpack", {{"project.xml", valid}, {"audio/gtr.wav", "x"}}, "project.xml is larger than", 0xFFFFFFF0u},
    };
    for (const Case& bad : cases) {
        SCOPED_TRACE(bad.name);
        ScratchFolder folder;
        std::string bytes = "just text, no archive";
        std::string error;
        if (!bad.entries.empty()) {
            ASSERT_TRUE(tool::BuildZip(bad.entries, bytes, error)) << error;
        }
        if (bad.claimedProjectSize) bytes = ClaimSize(bytes, "project.xml", bad.claimedProjectSize);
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

/*
 * Fills a session with pseudo-random content and has the plug-in export it, choosing the track
 * count so that the file comes close to a requested size. Generate checks the operands and
 * registers a Run, then GenerateDocument measures two small sessions, estimates the count and
 * corrects it at most once. Each measurement builds a new session, exports it to the target path
 * and reads the file size, so the last export is the result. One Dice passes by reference through
 * all the fill functions, which makes the content depend on the seed, the track count and the
 * exact order of draws.
 */
#include "tools/generate.h"

#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/qelcore.h"
#include "hostsim/plugin_host.h"
#include "hostsim/sample.h"
#include "hostsim/session.h"
#include "tools/command.h"
#include "tools/commands.h"
#include "tools/plugin_library.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

using sim::Component;

// mt19937's sequence is fixed by the standard; the distributions of <random>
// are not, so values are drawn from it directly.
class Dice {
public:
    explicit Dice(uint32_t seed) : engine_(seed) {}

    // Both ends are included, so Between(8, 32) takes the remainder by 25 and yields 8 to 32.
    // `low` must not exceed `high`, and the full 32-bit range is not allowed because the divisor
    // would wrap to 0.
    uint32_t Between(uint32_t low, uint32_t high) { return low + engine_() % (high - low + 1); }
    bool OneIn(uint32_t n) { return engine_() % n == 0; }
    // A multiple of 1/64 in [low, high]: exact in a float and in the document.
    float Level(float low, float high) {
        // Level(-1, 1) has 128 steps, so a draw from 0 to 128 reaches both ends; a draw of 32
        // gives -0.5.
        const auto steps = static_cast<uint32_t>((high - low) * 64.0f);
        return low + static_cast<float>(Between(0, steps)) / 64.0f;
    }
    template <class Item, size_t N>
    const Item& Pick(const Item (&items)[N]) {
        // The reference points into the caller's table, whose length is deduced from the array
        // type; adding an entry changes what existing seeds pick.
        return items[engine_() % N];
    }

private:
    // Each draw advances this state, so adding, removing or moving one changes every value drawn
    // after it for the same seed. Draws that share a braced initializer keep their written order,
    // because the language evaluates those from left to right.
    std::mt19937 engine_;
};

std::u16string Number(uint32_t value) { return qelcore::utility::UTF8to16(std::to_string(value)); }

constexpr const char16_t* kInstruments[] = {u"Vocals", u"Kick", u"Snare", u"Overheads", u"Bass DI",
                                            u"Gitarre links", u"Piano", u"Streicher", u"Bläser", u"Synth Pad",
                                            u"Perc & FX", u"Chor", u"Room", u"Tom 1"};
// One name carries angle brackets, and FillSlot puts it into the component id as well as the name,
// so both can hold characters that XML text has to escape.
constexpr const char16_t* kEffects[] = {u"Parametric EQ", u"Compressor", u"DeEsser", u"Reverb <Hall>",
                                        u"Delay", u"Limiter", u"Chorus", u"Saturation"};
constexpr const char16_t* kParameters[] = {u"Gain", u"Threshold", u"Ratio", u"Attack", u"Release",
                                           u"Mix", u"Frequency", u"Q", u"Output", u"Knee"};

// A parameter automation lane of `count` keyframes, one every few thousand samples.
void Automate(Component& component, uint32_t index, uint32_t count, Dice& dice) {
    sim::ParameterKeyframes& lane = component.EnsureKeyframes(index);
    lane.enableSplines = dice.OneIn(3);
    // The first keyframe sits at 0 and each later one at least 480 samples further on, so offsets
    // rise strictly and no two keyframes share a position. At 48000 Hz the gaps run from 10 ms to
    // 1 s.
    int64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        lane.keyframes.push_back({dice.Level(0.0f, 1.0f), offset, dice.OneIn(8), dice.OneIn(16)});
        offset += dice.Between(480, 48000);
    }
}

void FillComponent(Component& component, std::u16string id, std::u16string name, uint32_t parameters,
                   uint32_t keyframes, Dice& dice) {
    component.componentId = std::move(id);
    component.name = std::move(name);
    component.componentGuid = u"{6F1C2B3A-0D4E-4A5B-9C8D-" + Number(dice.Between(100000, 999999)) + u"}";
    // Indices run from 0 without gaps, while the names are drawn independently and may repeat
    // within one component.
    for (uint32_t i = 0; i < parameters; ++i)
        component.parameters[i] = {dice.Level(-1.0f, 1.0f), dice.Pick(kParameters), dice.OneIn(2)};
    // A count of 0 creates no lane at all, rather than an empty one. Otherwise the automation goes
    // to parameter 0, so callers that ask for keyframes must also ask for at least one parameter.
    if (keyframes != 0) Automate(component, 0, keyframes, dice);
    component.editorVisible = dice.OneIn(4);
    component.editorRect = {static_cast<int32_t>(dice.Between(0, 800)), static_cast<int32_t>(dice.Between(0, 600)),
                            400, 300};
    component.powered = !dice.OneIn(5);
}

void FillSlot(sim::RackSlot& slot, uint32_t slotIndex, Dice& dice) {
    slot.slotIndex = slotIndex;
    slot.bypassed = dice.OneIn(6);
    slot.inputChannels = {{0, 0}, {1, 1}};
    slot.outputChannels = {{0, 0}, {1, 1}};
    const std::u16string effect = dice.Pick(kEffects);
    FillComponent(slot.component, u"VST3:" + effect, effect, dice.Between(6, 16), 0, dice);
    // This has to follow FillComponent, which sets `powered` from a draw of its own.
    slot.component.powered = false;
    // Parameter 1 exists because at least six were made above; parameter 0 gets no lane in a slot,
    // since FillComponent was given a keyframe count of 0.
    Automate(slot.component, 1, dice.Between(8, 32), dice);
    // The chunk's length is drawn first and then one value per byte, so a slot uses up hundreds of
    // draws here.
    slot.component.presetChunk.resize(dice.Between(128, 768));
    for (uint8_t& byte : slot.component.presetChunk) byte = static_cast<uint8_t>(dice.Between(0, 255));
}

void FillRack(sim::EffectsRack& rack, uint32_t slots, Dice& dice) {
    rack.preFader = dice.OneIn(2);
    FillComponent(rack.EnsureMix(), u"rackMix", u"Rack Mix", 2, 0, dice);
    FillComponent(rack.EnsureInput(), u"rackInput", u"Rack In", 1, 0, dice);
    FillComponent(rack.EnsureOutput(), u"rackOutput", u"Rack Out", 1, 0, dice);
    for (uint32_t i = 0; i < slots; ++i) FillSlot(rack.AddSlot(), i, dice);
}

// Mixer components; the fader and pan carry dense automation.
void FillMixer(sim::Track& track, Dice& dice) {
    FillComponent(track.EnsureFader(), u"trackFader", u"Fader", 2, dice.Between(32, 160), dice);
    // The count may come out as 0, in which case this track has no mute automation lane.
    FillComponent(track.EnsureMute(), u"trackMute", u"Mute", 1, dice.Between(0, 8), dice);
    FillComponent(track.EnsurePan(), u"trackPan", u"Pan", 2, dice.Between(8, 48), dice);
    FillComponent(track.EnsureEQ(), u"trackEQ", u"EQ", 8, 0, dice);
}

// Sets what all kinds of track share. The id comes from whoever created the track, and routing,
// racks, sends and clips are left to the caller.
void FillTrack(sim::Track& track, uint32_t index, uint32_t kind, std::u16string name, Dice& dice) {
    track.index = index;
    track.kind = kind;
    track.selected = dice.OneIn(10);
    // Dividing by 256 keeps the hue in [0, 1) and exact in binary: 128 gives 0.5 and 255 stays
    // just below 1.
    track.hue = static_cast<double>(dice.Between(0, 255)) / 256.0;
    track.name = std::move(name);
    track.height = static_cast<int32_t>(dice.Between(60, 200));
    track.channelType = dice.OneIn(3) ? 1 : 2;
    track.solo = dice.OneIn(20);
    track.monitoring = dice.OneIn(10);
    track.inputId = static_cast<int32_t>(dice.Between(1, 16));
    track.preRenderedFile = u"/render/track " + Number(index) + u".wav";
    FillMixer(track, dice);
    track.editParameters = {{0, dice.Between(0, 4)}};
    track.automationLaneOpen = dice.OneIn(2);
    track.automationMode = static_cast<int32_t>(dice.Between(0, 4));
    track.visible = true;
}

void FillClip(sim::Clip& clip, int32_t fileId, std::u16string name, int64_t start, Dice& dice) {
    clip.fileId = fileId;
    clip.sourceInPoint = dice.Between(0, 480000);
    clip.sourceDuration = dice.Between(48000, 4800000);
    clip.startPoint = start;
    clip.hue = static_cast<double>(dice.Between(0, 255)) / 256.0;
    clip.looped = dice.OneIn(12);
    clip.name = std::move(name);
    clip.selected = dice.OneIn(10);
    clip.zOrder = static_cast<int32_t>(dice.Between(0, 3));
    clip.channelSources = {{0, 0}, {1, 1}};
    clip.crossFadeHeadClipId = -1;  // no cross-fade partner
    clip.crossFadeTailClipId = -1;

    // Both fades are created before the loop body runs, and the head fade takes its draws before
    // the tail fade.
    for (sim::Fade* fade : {&clip.EnsureFadeIn(), &clip.EnsureFadeOut()}) {
        fade->startPoint = 0;
        fade->endPoint = dice.Between(0, 48000);
        fade->type = dice.Between(0, 1);
        // The subtraction comes after the cast because Between is unsigned; the result runs from
        // -3 to 3.
        fade->shape = static_cast<int32_t>(dice.Between(0, 6)) - 3;
        fade->crossFadeLinkType = dice.Between(0, 1);
    }
    sim::ClipStretch& stretch = clip.EnsureStretch();
    stretch.mode = dice.Between(0, 2);
    // Ratios run from 1.0 to 1.5 in steps of 1/32, so a draw of 8 gives 1.25.
    stretch.ratio = 1.0 + static_cast<double>(dice.Between(0, 16)) / 32.0;
    stretch.quality = dice.Between(0, 2);
    stretch.transientSensitivity = static_cast<int32_t>(dice.Between(0, 100));
    stretch.adaptiveWindowSize = static_cast<int32_t>(dice.Between(10, 90));

    clip.autoCrossfade = dice.OneIn(2);
    for (uint32_t take = dice.Between(0, 2); take > 0; --take) clip.takes.push_back(dice.Between(0, 96000));
    FillComponent(clip.EnsureGain(), u"clipGain", u"Gain", 1, dice.Between(2, 16), dice);
    FillComponent(clip.EnsureMute(), u"clipMute", u"Mute", 1, 0, dice);
    // About one clip in four gets six pan keyframes; the others get no pan lane.
    FillComponent(clip.EnsurePan(), u"clipPan", u"Pan", 1, dice.OneIn(4) ? 6 : 0, dice);
    if (dice.OneIn(10)) FillRack(clip.EnsureEffectsRack(), 1, dice);
    if (dice.OneIn(4)) clip.EnsureProperties().text = u"take " + Number(dice.Between(1, 9)) + u" – keep";
}

sim::MediaFile& AddMediaFile(sim::Session& session, int32_t id, Dice& dice) {
    sim::MediaFile& file = session.AddFile(id);
    // The id in the file name keeps paths distinct even when the same instrument is drawn twice.
    file.path = u"/projects/Album 2024/Audio Files/" + std::u16string(dice.Pick(kInstruments)) + u"_" +
                Number(static_cast<uint32_t>(id)) + u".wav";
    file.recoveryId = u"rec-" + Number(static_cast<uint32_t>(id));
    file.mediaHandler = u"VEL.WAV";
    file.importerPrivateSettings = u"-";
    return file;
}

}  // namespace

void BuildSyntheticSession(sim::Session& session, uint32_t audioTracks, uint32_t seed) {
    Dice dice(seed);
    session.name = u"Album 2024 – Song " + Number(seed);
    session.formatDescription = sim::ImportedFormatDescription();
    session.sampleRate = 48000;
    session.channelType = 2;
    session.bitDepth = 24;

    // Tracks, files, clips and groups are numbered separately, each from 1. The counters span the
    // whole session, so clip ids are unique across tracks and not just within one.
    uint32_t nextTrackId = 1;
    int32_t nextFileId = 1;
    int32_t nextClipId = 1;
    uint32_t nextGroupId = 1;
    int64_t longest = 0;

    sim::Track& master = session.AddTrack(nextTrackId++);
    FillTrack(master, 0, sim::kMasterTrack, u"Master", dice);
    master.hardwareOutputId = 1;
    FillRack(master.EnsureEffectsRack(), 3, dice);

    std::vector<uint32_t> buses;
    // One bus for each started group of eight audio tracks: 8 tracks need one bus, 9 need two, and
    // 0 need none.
    for (uint32_t i = 0; i < (audioTracks + 7) / 8; ++i) {
        sim::Track& bus = session.AddTrack(nextTrackId++);
        FillTrack(bus, i + 1, sim::kBusTrack, u"Bus " + Number(i + 1), dice);
        // `master` is read after further AddTrack calls, so this relies on the session keeping
        // references to its tracks valid as it grows.
        bus.outputTrackId = static_cast<int32_t>(master.id);
        FillRack(bus.EnsureEffectsRack(), dice.Between(1, 3), dice);
        buses.push_back(bus.id);
    }

    std::vector<sim::ClipGroupItem> groupItems;
    for (uint32_t i = 0; i < audioTracks; ++i) {
        sim::Track& track = session.AddTrack(nextTrackId++);
        // Positions continue after the master at 0 and the buses: with 10 audio tracks the buses
        // take 1 and 2, and the audio tracks 3 to 12.
        FillTrack(track, static_cast<uint32_t>(buses.size()) + 1 + i, sim::kAudioTrack,
                  std::u16string(dice.Pick(kInstruments)) + u" " + Number(i + 1), dice);
        track.outputTrackId = static_cast<int32_t>(buses[i / 8]);
        FillRack(track.EnsureEffectsRack(), dice.Between(1, 4), dice);
        sim::SendList& sends = track.EnsureSendList();
        for (uint32_t s = dice.Between(0, 2); s > 0; --s) {
            sim::SendSlot& send = sends.AddSlot();
            send.slotIndex = static_cast<uint32_t>(sends.slots.size()) - 1;
            // At least one bus exists whenever this loop runs, so the upper bound cannot wrap. A
            // send may go to the same bus as the track's own output.
            send.outputId = static_cast<int32_t>(buses[dice.Between(0, static_cast<uint32_t>(buses.size()) - 1)]);
            send.preFader = dice.OneIn(3);
            FillComponent(send.EnsureSendComponent(), u"sendComponent", u"Send", 1, 0, dice);
            FillComponent(send.EnsurePanComponent(), u"sendPan", u"Send Pan", 1, 0, dice);
        }
        int64_t position = dice.Between(0, 96000);
        // Clip 0 registers a file before this value is used, so no clip refers to file 0. Even
        // clips each get a new file; odd ones reuse the previous file about two times in three.
        int32_t fileId = 0;
        for (uint32_t c = 0, clips = dice.Between(24, 56); c < clips; ++c) {
            // Two clips, on average, for every recorded file.
            if (c % 2 == 0 || dice.OneIn(3)) fileId = AddMediaFile(session, nextFileId++, dice).id;
            sim::Clip& clip = track.AddClip(nextClipId++);
            FillClip(clip, fileId, track.name + u" #" + Number(c + 1), position, dice);
            // Must follow FillClip, which draws the source duration. The next clip starts at the
            // end of that duration or up to 48000 samples later.
            position += clip.sourceDuration + dice.Between(0, 48000);
            if (dice.OneIn(8)) groupItems.push_back({track.id, static_cast<uint32_t>(clip.id)});
        }
        longest = std::max(longest, position);
    }
    // Items were collected over all tracks, so a group can span several of them. Seven items make
    // groups of 3, 3 and 1.
    for (size_t i = 0; i < groupItems.size(); i += 3) {
        sim::ClipGroup& group = session.AddClipGroup(nextGroupId++);
        group.items.assign(groupItems.begin() + static_cast<std::ptrdiff_t>(i),
                           groupItems.begin() + static_cast<std::ptrdiff_t>(std::min(i + 3, groupItems.size())));
        group.hue = static_cast<double>(dice.Between(0, 255)) / 256.0;
        group.name = u"Group " + Number(group.id);
    }
    session.duration = longest;

    sim::Metronome& metronome = session.EnsureMetronome();
    metronome.soundSet = 1;
    metronome.pattern = {1, 2, 2, 2};
    // The click track belongs to the metronome and takes no id from the track counter.
    sim::Track& click = metronome.EnsureTrack();
    FillTrack(click, 0, sim::kMetronomeTrack, u"Click", dice);
    click.hardwareOutputId = 1;

    session.inputDevice = u"Interface 18i20";
    session.inputPorts = {{1, u"In 1"}, {2, u"In 2"}};
    session.outputDevice = u"Interface 18i20";
    session.outputPorts = {{1, u"Out 1/2"}};
    session.currentTime = longest / 3;
    session.selection = {48000, 96000};
    session.viewState = {0, longest, 240, 0};
    session.timeFormat = {2, 30, false, false, 30};
    session.mixingOptions = {false, -3.0};
    session.tempo = {120.0, 4, 4, 4};
    session.xmpMetadata = u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
    sim::Properties& properties = session.EnsureProperties();
    properties.Set(u"artist", u"The Synthetics");
    properties.Set(u"engineer", u"J. Müller");
    properties.Set(u"notes", u"rough mix & edits, second pass");
}

namespace {

bool ExportSession(PluginLibrary& plugin, sim::Session& session, const std::string& path, std::string& error) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::absolute(Utf8Path(path), ignored);
    // Normalizing works on the text alone, so "a/../b" becomes "b" without looking at the disk.
    sim::PathSource source(qelcore::utility::UTF8to16(Utf8Name(absolute.lexically_normal())));
    int32_t code = plugin.SetFilePath(source);
    // Export runs only once the path is accepted, and `code` keeps the first failure for the
    // message below.
    if (code == kOk) code = plugin.Export(*session.ExportSide());
    // The plug-in keeps a reference to the session's held object until its
    // next call, and the session dies with the caller's scope.
    plugin.Reserved();
    if (code == kOk) return true;
    error = "export to " + path + " failed (code " + std::to_string(code) + ", " + DescribeResult(code) + ")";
    return false;
}

// The size of the document of a session with `audioTracks` audio tracks.
bool MeasureDocument(PluginLibrary& plugin, const std::string& path, uint32_t audioTracks, uint32_t seed,
                     uintmax_t& bytes, std::string& error) {
    sim::Session session;
    session.journaling = false;
    BuildSyntheticSession(session, audioTracks, seed);
    if (!ExportSession(plugin, session, path, error)) return false;
    std::error_code failure;
    // When the size cannot be read, this overload returns the largest uintmax_t instead of
    // throwing, so `bytes` has a meaning only if the function returns true.
    bytes = std::filesystem::file_size(Utf8Path(path), failure);
    return !failure;
}

}  // namespace

bool GenerateDocument(PluginLibrary& plugin, const std::string& path, double megabytes, uint32_t seed,
                      std::string& error) {
    // The size grows about linearly with the tracks: two small sessions give
    // the slope and the fixed part, and one correction takes up what the
    // tracks' own variety adds.
    uintmax_t small = 0;
    uintmax_t large = 0;
    if (!MeasureDocument(plugin, path, 2, seed, small, error) || !MeasureDocument(plugin, path, 10, seed, large, error))
        return false;
    const double wanted = megabytes * 1e6;
    // The two probes differ by eight tracks. With 1.2 MB and 5.2 MB the slope is 0.5 MB and the
    // fixed part 0.2 MB, so 10 MB asks for 19.6 tracks, rounded to 20. The subtraction is unsigned
    // and needs the ten-track document to be the larger.
    const double perTrack = static_cast<double>(large - small) / 8.0;
    const double fixed = static_cast<double>(small) - 2.0 * perTrack;
    // A target below the fixed part gives a negative count; raising it to 1 before the cast
    // matters, as converting a negative double to an unsigned integer is undefined.
    const auto tracksFor = [](double count) { return static_cast<uint32_t>(std::max(1.0, std::round(count))); };
    const uint32_t tracks = tracksFor((wanted - fixed) / perTrack);
    uintmax_t bytes = 0;
    if (!MeasureDocument(plugin, path, tracks, seed, bytes, error)) return false;
    // Keeps the fixed part and replaces only the slope. If the 20 tracks came to 10.8 MB, each
    // took 0.53 MB, and 9.8 / 0.53 corrects the count to 18.
    const double measuredPerTrack = (static_cast<double>(bytes) - fixed) / tracks;
    const uint32_t corrected = tracksFor((wanted - fixed) / measuredPerTrack);
    // An unchanged count means the file already at `path` is the result. Otherwise one more export
    // replaces it, and its size is not compared with the target again.
    return corrected == tracks || MeasureDocument(plugin, path, corrected, seed, bytes, error);
}

int Generate(Tool& tool, const Operands& given) {
    Arguments arguments;
    if (!arguments.Parse(given, {}, {"OUT", "MEGABYTES", "[SEED]"})) return tool.Misuse(arguments.problem());
    const Operands& operands = arguments.positional();
    double megabytes = 0.0;
    uint32_t seed = 1;
    try {
        megabytes = std::stod(operands[1]);
        if (operands.size() == 3) seed = static_cast<uint32_t>(std::stoul(operands[2]));
    } catch (const std::exception&) {
        // Reached when either number cannot be parsed or is out of range; the 0 makes the check
        // below reject a bad seed too.
        megabytes = 0.0;
    }
    // Written as a negated range so that NaN, which std::stod accepts as text, fails as well:
    // every comparison with it is false.
    if (!(megabytes > 0.0 && megabytes < 1e5)) return tool.Misuse("MEGABYTES must be a number above 0");
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    Run run(*plugin);
    if (!run.Register()) return kExitFailed;
    std::string error;
    if (!GenerateDocument(*plugin, operands[0], megabytes, seed, error)) {
        Fail(error);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vspl::tool

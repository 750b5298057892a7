/*
 * Fills one session with fixed values, from the media files down to the keyframes of a single
 * parameter. BuildSampleSession() works from the top: it adds an object to the session, then sets
 * its fields or hands it to a Fill helper, which in turn calls the helpers for the parts inside,
 * so that a track reaches FillMixer(), FillComponent() and AddKeyframes(). The helpers keep no
 * state; what differs between siblings comes in as a position, a variant or a slot index. A
 * track's output, rack, sends and clips are the caller's to add after FillTrack().
 */
#include "hostsim/sample.h"

#include "host/qelcore.h"
#include "hostsim/session.h"

namespace vspl::sim {
namespace {

// Replaces the keyframes the parameter had, so a second call for the same index does not add to
// the first.
void AddKeyframes(Component& component, uint32_t index, bool enableSplines, std::vector<Keyframe> keyframes) {
    ParameterKeyframes& list = component.EnsureKeyframes(index);
    list.enableSplines = enableSplines;
    list.keyframes = std::move(keyframes);
}

// Switch `number` of the object at `position` among its siblings: each
// switch of a kind of object is on for a different set of siblings, so that
// two switches mixed up somewhere cannot go unnoticed.
bool Switch(unsigned number, unsigned position) { return (number >> position) & 1u; }

// A mixer or envelope component: everything but the preset chunk, which
// only slot components carry. `variant` tells siblings apart.
void FillComponent(Component& component, std::u16string id, std::u16string name, float level, unsigned variant) {
    component.componentId = std::move(id);
    component.name = std::move(name);
    // Reads the id back from the component, because `id` has been moved from and no longer holds a
    // known text. It must therefore stay below that assignment.
    component.componentGuid = u"{6F1C2B3A-0D4E-4A5B-9C8D-" + component.componentId + u"}";
    // Indices 0 and 2 are given and 1 is not, so an index cannot pass for a running position.
    component.parameters[0] = {level, u"Level & <dB>", true};
    component.parameters[2] = {0.125f, u"Bal 'L/R' 🎚", false};
    // The first keyframe repeats `level`, the value of parameter 0. The second numbers run 0,
    // 48000, 24000: the list is not sorted by them, and a step that sorted it would change the
    // session.
    AddKeyframes(component, 0, true,
                 {{level, 0, false, true}, {0.5f, 48000, true, false}, {-3.25f, 24000, false, false}});
    // Variants 0 to 3 give four different pairs of visible and powered: on/off, off/on, on/on and
    // off/off. Variant 4 would repeat the pair of variant 2.
    component.editorVisible = variant % 2 == 0;
    component.editorRect = {-40, 25, 320 + static_cast<int32_t>(variant), 200};
    component.powered = variant % 3 != 0;
}

// `slotIndex` is a number the slot carries, not its place in the rack: FillRack() gives its second
// slot the number 3. The component's `powered` is deliberately absent from the assignments below,
// as the slot has its own bypass switch.
void FillSlot(RackSlot& slot, uint32_t slotIndex, bool bypassed, std::u16string effectName) {
    slot.slotIndex = slotIndex;
    slot.bypassed = bypassed;
    slot.sideChainChannels = bypassed ? 0 : 2;
    slot.inputChannels = {{0, 0}, {1, 1}};
    slot.outputChannels = {{0, 1}, {1, 0}, {2, -1}};
    Component& effect = slot.component;
    effect.componentId = u"VST3:" + effectName;
    effect.name = effectName;
    // Slot 3 is odd and gets 0001, slot 0 is even and gets 0002. Two slots with both numbers odd,
    // or both even, would share a guid.
    effect.componentGuid = u"{A1B2C3D4-" + std::u16string(slotIndex % 2 ? u"0001" : u"0002") + u"}";
    effect.presetChunk = {0x00, 0x01, 0x7F, 0x80, 0xFF, '<', '&', '>', '"', 0x0A};
    effect.parameters[0] = {0.25f, u"Mix & Wet", true};
    effect.parameters[1] = {0.75f, u"Decay <s>", false};
    effect.parameters[3] = {-12.5f, u"Gain 'dB' 🎺", false};
    // These keyframes belong to parameter 1 and start from its value, 0.75.
    AddKeyframes(effect, 1, false, {{0.75f, 96000, true, true}, {0.625f, 192000, false, false}});
    effect.editorVisible = !bypassed;
    effect.editorRect = {100, 80, 640, 480};
}

// Adds one active and one bypassed slot, so that both outcomes of each choice in FillSlot() occur
// in every rack. Just the first effect's name and the pre-fader switch vary from rack to rack.
void FillRack(EffectsRack& rack, bool preFader, std::u16string firstEffect) {
    rack.preFader = preFader;
    FillComponent(rack.EnsureMix(), u"rackMix", u"Rack Mix", 0.875f, 0);
    FillComponent(rack.EnsureInput(), u"rackInput", u"Rack In", 0.5f, 1);
    FillComponent(rack.EnsureOutput(), u"rackOutput", u"Rack Out", 0.625f, 2);
    FillSlot(rack.AddSlot(), 0, false, std::move(firstEffect));
    FillSlot(rack.AddSlot(), 3, true, u"Kompressor Ü");
}

// Uses each of the variants 0 to 3 once, so no two of these components share the same pair of
// switches.
void FillMixer(Track& track) {
    FillComponent(track.EnsureFader(), u"trackFader", u"Fader", 0.8125f, 0);
    FillComponent(track.EnsureMute(), u"trackMute", u"Mute", 1.0f, 1);
    FillComponent(track.EnsurePan(), u"trackPan", u"Pan <C>", 0.5f, 2);
    FillComponent(track.EnsureEQ(), u"trackEQ", u"EQ & Filter", 0.25f, 3);
}

void FillSend(SendSlot& slot, uint32_t slotIndex, int32_t outputId, int32_t destComponentIndex) {
    slot.slotIndex = slotIndex;
    slot.outputId = outputId;
    // Even slot numbers are pre-fader: of the two brass sends, number 0 is and number 1 is not.
    slot.preFader = slotIndex % 2 == 0;
    slot.destComponentIndex = destComponentIndex;
    FillComponent(slot.EnsureSendComponent(), u"sendComponent", u"Send \"A\"", 0.375f, 0);
    FillComponent(slot.EnsurePanComponent(), u"sendPan", u"Send Pan", 0.5f, 1);
}

// Settings every track kind shares; routing and contents are the caller's.
// `position` (0 to 4) picks the track's switches.
void FillTrack(Track& track, unsigned position, uint32_t index, uint32_t kind, std::u16string name,
               uint32_t channelType) {
    track.index = index;
    track.kind = kind;
    // The first argument is a bit mask with one bit per position. 3 is 00011, so positions 0 and 1
    // are selected; 27 is 11011, so position 2 alone is not visible. The masks in this function
    // all differ, and a new switch needs one that is not taken yet.
    track.selected = Switch(3, position);
    // Index 0 gives 0.375 and index 5 gives 1.0. Eighths are exact in binary, so no rounding
    // creeps in.
    track.hue = 0.375 + 0.125 * index;
    track.minimized = Switch(5, position);
    track.name = std::move(name);
    track.height = 100 + static_cast<int32_t>(index) * 10;
    track.channelType = channelType;
    track.solo = Switch(6, position);
    track.recordArmed = Switch(9, position);
    track.monitoring = Switch(10, position);
    track.soloSafe = Switch(12, position);
    track.inputId = static_cast<int32_t>(index) + 1;
    track.phaseInverted = Switch(17, position);
    track.preRendered = Switch(18, position);
    track.sumToMono = Switch(20, position);
    // Has to follow the assignment of the name, and reads it from the track because `name` has
    // been moved from. The name goes in unchanged, so the tab and line feed of the brass track's
    // name are in its path too.
    track.preRenderedFile = u"/render/" + track.name + u".wav";
    FillMixer(track);
    track.editParameters = {{0, 1}, {3, 0}};
    track.automationLaneOpen = Switch(24, position);
    track.automationMode = 3;
    track.visible = Switch(27, position);
}

// `position` (0 to 2) picks the clip's switches.
void FillClip(Clip& clip, unsigned position, int32_t fileId, std::u16string name, int64_t start, int32_t head,
              int32_t tail) {
    clip.fileId = fileId;
    clip.sourceInPoint = 1000;
    clip.sourceDuration = 480000;
    clip.startPoint = start;
    clip.hue = 0.5;
    // Three positions need three bits. 1 is 001, so the clip at position 0 alone is looped; 5,
    // used for autoCrossfade further down, is 101 and is on for positions 0 and 2.
    clip.looped = Switch(1, position);
    clip.name = std::move(name);
    clip.offline = Switch(2, position);
    clip.selected = Switch(3, position);
    clip.zOrder = 2;
    clip.channelSources = {{0, 1}, {1, 0}};
    clip.lockedInTime = Switch(4, position);

    Fade& fadeIn = clip.EnsureFadeIn();
    fadeIn.startPoint = 0;
    fadeIn.endPoint = 9600;
    fadeIn.type = 1;
    fadeIn.shape = 3;
    fadeIn.crossFadeLinkType = 1;

    Fade& fadeOut = clip.EnsureFadeOut();
    // The fade out ends at 480000, the same figure as sourceDuration.
    fadeOut.startPoint = 470000;
    fadeOut.endPoint = 480000;
    fadeOut.type = 0;
    fadeOut.shape = -2;
    fadeOut.crossFadeLinkType = 0;

    ClipStretch& stretch = clip.EnsureStretch();
    stretch.mode = 2;
    stretch.type = 1;
    stretch.ratio = 1.5;
    stretch.pitchAdjustment = -2.5;
    stretch.quality = 1;
    stretch.transientSensitivity = 55;
    stretch.adaptiveWindowSize = 42;
    stretch.preserveFormants = true;

    clip.autoCrossfade = Switch(5, position);
    // These are plain ids and nothing is looked up here, so clip 10 can name clips 11 and 12
    // before they are added.
    clip.crossFadeHeadClipId = head;
    clip.crossFadeTailClipId = tail;
    clip.takes = {2000, 4000, -1};
    clip.editParameters = {{0, 3}, {3, 1}};
    FillRack(clip.EnsureEffectsRack(), false, u"Clip-EQ <Low> & High");
    FillComponent(clip.EnsureGain(), u"clipGain", u"Gain 🎺", 0.9375f, 0);
    FillComponent(clip.EnsureMute(), u"clipMute", u"Mute", 0.0f, 1);
    FillComponent(clip.EnsurePan(), u"clipPan", u"Pan 'R'", 0.75f, 2);
    clip.EnsureProperties().text = u"Take 3 – \"gut\" & <laut> 🎺";
}

}  // namespace

std::u16string ImportedFormatDescription() {
    std::u16string version = qelcore::config::GetClientVersion();
    if (const size_t stop = version.rfind(u'.'); stop != std::u16string::npos) version.resize(stop);
    return u"Korvane Velomar " + version + u" Multitrack Session";
}

// Needs an empty session because the Add calls append without looking for an id that is already
// there. A second run would leave two tracks with id 1, of which FindTrack() returns the first.
void BuildSampleSession(Session& session) {
    session.name = u"Bläser & <Streicher> \"Live\" 's 🎺";
    session.formatDescription = ImportedFormatDescription();
    session.sampleRate = 96000;
    session.channelType = 6;
    // 90 seconds at 96000 samples per second.
    session.duration = 8640000;
    session.bitDepth = 24;

    MediaFile& fanfare = session.AddFile(1);
    fanfare.path = u"/media/Bläser 🎺/take & <1>.wav";
    fanfare.recoveryId = u"rec-1 \"A\" & 'B'";
    fanfare.mediaHandler = u"VEL.WAV";
    fanfare.importerPrivateSettings = u"<settings gain='1'/>";
    MediaFile& strings = session.AddFile(2);
    strings.path = u"media/Streicher – Ü.flac";  // relative: taken from the session file's folder
    strings.recoveryId = u"rec-2";
    strings.mediaHandler = u"VEL.FLAC";
    strings.importerPrivateSettings = u"quality=best&dither=<on>";
    MediaFile& stage = session.AddFile(3);
    stage.path = u"/media/video/Bühne 🎬.mov";
    stage.recoveryId = u"rec-3 🎬";
    stage.mediaHandler = u"VEL.MOV";
    stage.importerPrivateSettings = u"codec=\"prores\"";
    // No clip below uses this file. Its id is 7 while its position in the list is 3, so code that
    // confuses the two gets the wrong file or none.
    MediaFile& spare = session.AddFile(7);
    spare.path = u"/media/unused\t'spare'\n.aiff";
    spare.recoveryId = u"rec-7";
    spare.mediaHandler = u"VEL.AIFF";
    spare.importerPrivateSettings = u"-";

    // Tracks are added in the order master, bus, brass, solo, with ids 1 to 4 but indices 3, 2, 0,
    // 1. Id, index and place in the list cannot stand in for one another.
    Track& master = session.AddTrack(1);
    FillTrack(master, 3, 3, kMasterTrack, u"Summe <Master>", 6);
    master.hardwareOutputId = 2;
    FillRack(master.EnsureEffectsRack(), true, u"Limiter & Co");

    Track& bus = session.AddTrack(2);
    FillTrack(bus, 2, 2, kBusTrack, u"Hall & <Reverb>", 2);
    // Outputs are track ids: brass feeds this bus (2), and the bus feeds the master (1), which
    // goes to a hardware output.
    bus.outputTrackId = 1;
    FillRack(bus.EnsureEffectsRack(), false, u"Hall 'Kathedrale'");
    FillSend(bus.EnsureSendList().AddSlot(), 0, 5, 0);

    Track& brass = session.AddTrack(3);
    FillTrack(brass, 0, 0, kAudioTrack, u"Bläser\t🎺\nSatz", 2);
    brass.outputTrackId = 2;
    FillRack(brass.EnsureEffectsRack(), true, u"Reverb <Hall> & Room 🎺");
    SendList& brassSends = brass.EnsureSendList();
    FillSend(brassSends.AddSlot(), 0, 2, 1);
    FillSend(brassSends.AddSlot(), 1, 6, 3);
    FillClip(brass.AddClip(10), 0, 1, u"Intro & <Fanfare>\u0007 🎺\u2028\u0085", 96000, 11, 12);
    FillClip(brass.AddClip(11), 1, 2, u"Mitte\t\"B\"\r\nZeile 2", 672000, 10, 12);

    Track& solo = session.AddTrack(4);
    FillTrack(solo, 1, 1, kAudioTrack, u"Streicher \"Solo\" 's", 1);
    solo.outputTrackId = 1;
    FillClip(solo.AddClip(12), 2, 2, u"Solo 'Ü' & Co", 192000, 10, 11);

    VideoTrack& picture = session.AddVideoTrack(20);
    picture.index = 0;  // a video track's index is not written
    picture.selected = true;
    picture.hue = 0.75;
    picture.minimized = true;
    picture.name = u"Bühne 🎬 <Main> & \"Cam\"";
    picture.height = 96;
    VideoClip& wide = picture.AddClip(30);
    wide.fileId = 3;
    wide.sourceInPoint = 3003;
    wide.sourceDuration = 2700000;
    wide.startPoint = 96000;
    wide.hue = 0.25;
    wide.name = u"Totale 'A' & <B> 🎥";
    wide.offline = true;
    wide.zOrder = 4;
    wide.lockedInTime = true;
    VideoFormat& format = wide.EnsureFormat();
    format.timeScale = 90000;
    format.sampleSize = 3003;
    format.pixelType = 5;
    format.width = 1920;
    format.height = 1080;
    VideoClip& close = picture.AddClip(31);
    close.fileId = 3;
    close.sourceInPoint = 6006;
    close.sourceDuration = 900000;
    // Starts where the first clip ends: 96000 + 2700000 = 2796000. Unlike that clip, this one is
    // given no format, so both cases occur.
    close.startPoint = 2796000;
    close.hue = 0.625;
    close.name = u"Nah \"Solo\"";
    close.selected = true;
    close.zOrder = -1;
    close.lockedInTime = true;

    VideoTrack& titles = session.AddVideoTrack(21);  // no clips
    titles.minimized = true;
    titles.name = u"Titel 'Ü'";
    titles.hue = 0.0625;
    titles.height = 48;

    Metronome& metronome = session.EnsureMetronome();
    metronome.enabled = true;
    metronome.soundSet = 4;
    metronome.pattern = {1, 2, 3, 2, 0};
    Track& click = metronome.EnsureTrack();  // id 0: an import reaches it through the metronome
    // Position 4 picks the highest bit of the masks in FillTrack(): the switches with a mask of 16
    // or more, such as phaseInverted (17) and visible (27), are on here and the others off.
    FillTrack(click, 4, 5, kMetronomeTrack, u"Klick 'Metronom' ⏱", 1);
    click.hardwareOutputId = 3;
    FillSend(click.EnsureSendList().AddSlot(), 2, 4, 0);
    FillRack(click.EnsureEffectsRack(), true, u"Klick-Filter");

    session.inputDevice = u"Focusrite & <USB> 🎙";
    session.inputPorts = {{1, u"In 1 \"L\""}, {2, u"In 2 'R'"}};
    session.outputDevice = u"Ausgang Ü";
    session.outputPorts = {{1, u"Out 1 & 2"}, {3, u"Phones 🎧 <A>"}};

    ClipGroup& chorus = session.AddClipGroup(40);
    // Each item is a track id and the id of a clip on that track. Clip 10 lies on track 3 and clip
    // 12 on track 4, so this group spans two tracks.
    chorus.items = {{3, 10}, {4, 12}};
    chorus.hue = 0.125;
    chorus.name = u"Chor <A> & \"B\" 🎶";
    ClipGroup& tutti = session.AddClipGroup(41);
    tutti.items = {{3, 11}};
    tutti.hue = 0.875;
    tutti.name = u"Tutti 'alle'";

    session.currentTime = 480000;
    // Start and duration, not start and end: the selection runs to 288000.
    session.selection = {96000, 192000};
    // The start does not fit in 32 bits. Cut to 32 bits on the way it would come back as
    // 705032704.
    session.viewState = {5000000000, 900000, 240, 17};
    // Filled by position, with ntsc before dropFrame. The two differ, so a swap shows.
    session.timeFormat = {12, 60, true, false, 25};
    session.mixingOptions = {true, -4.5};
    session.linkToDefaultTimeSettings = false;
    session.tempo = {123.5, 7, 8, 3};
    session.smpteStart = 86400;

    // The packet is itself XML but travels as plain text. Its "]]>" would end a CDATA section
    // early, and its &amp; has to come back as those five characters, not as a bare ampersand.
    session.xmpMetadata =
        u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF><rdf:Description dc:title=\"Bläser &amp; 🎺\" "
        u"dc:rights='© Ü'/>\r\n<!-- ]]> \u0002 \u0085 -->\t</rdf:RDF></x:xmpmeta>";
    Properties& properties = session.EnsureProperties();
    properties.Set(u"author", u"Jürgen \"JB\" O'Neil");
    properties.Set(u"notes & <ideas>", u"Tuba 🎺 > Horn & 'Posaune'");
    properties.Set(u"lines\tand tabs", u"erste Zeile\n\tzweite Zeile\r\ndritte 🎺");
    properties.Set(u"controls\u0001", u"bell\u0007 escape\u001b next\u0080\u009f line\u2028 end");
    properties.Set(u"empty", u"");
}

}  // namespace vspl::sim

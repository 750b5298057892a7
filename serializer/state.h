// Where in the document the reader is. The numbers are fixed; 34, 42, 43 and
// 45 are not used.
#pragma once

#include <cstdint>

namespace vspl {

enum class State : uint8_t {
    Outside = 0,  // before the root, and inside every skipped element
    Root = 1,
    Session = 2,
    Files = 3,
    File = 4,
    Tracks = 5,
    MasterTrack = 6,
    BusTrack = 7,
    AudioTrack = 8,
    VideoTrack = 9,
    MetronomeTrack = 10,
    AudioClip = 11,
    ClipChannelMap = 12,
    ClipChannel = 13,
    VideoClip = 14,
    Component = 15,  // every component but a rack slot's
    TrackParameters = 16,
    TrackAudioParameters = 17,
    EffectsRack = 18,
    SlotComponent = 19,
    Slot = 20,
    PresetChunkData = 21,
    Parameter = 22,
    ParameterKeyframes = 23,
    ParameterKeyframe = 24,
    SendList = 25,
    SendSlot = 26,
    TrackInput = 27,
    TrackOutput = 28,
    SessionState = 29,
    SelectionState = 30,
    ViewState = 31,
    TimeFormatState = 32,
    MixingOptionState = 33,
    TrackPanner = 35,
    FivePointOneLeft = 36,
    FivePointOneRight = 37,
    FivePointOneCenter = 38,
    FivePointOneLeftSurround = 39,
    FivePointOneRightSurround = 40,
    FivePointOneLfe = 41,
    NameText = 44,  // every `name` element
    XmpMetadata = 46,
    VideoFormat = 47,
    FadeIn = 48,
    FadeOut = 49,
    ClipStretch = 50,
    EditParameter = 51,
    AudioDevice = 52,
    Port = 53,  // both port elements
    Take = 54,
    ClipGroups = 55,
    ClipGroup = 56,
    Metronome = 57,
    ClipGroupItem = 58,
    ComponentChannelMap = 59,
    ComponentChannel = 60,
    ClipProperties = 61,
    SessionProperties = 62,
    Property = 63,
};

}  // namespace vspl

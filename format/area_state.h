// What the element handlers of all areas keep between an element's start and
// the end that applies it: staged values and the host objects of the open
// elements. A default-constructed record is the state before any element.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "host/interfaces.h"
#include "xml/values.h"

namespace vspl {

struct StagedMediaFile {
    int32_t id = -1;
    String relativePath;
    String resolvedPath;
    String recoveryId;
    String mediaHandlerId;
    String importerSettings;
};

// Shared by all five track kinds; video tracks use the id, index, selection
// and track-parameter fields.
struct StagedTrack {
    uint32_t id = 0xFFFFFFFF;
    uint32_t index = 0;
    uint32_t kind = 0;
    bool selected = false;
    int32_t height = 0;
    String name;
    double hue = -1.0;
    bool minimized = false;
    uint32_t channelType = 0;
    bool solo = false;
    bool recordArmed = false;
    bool monitoring = false;
    bool soloSafe = false;
    int32_t outputTrackId = -1;
    int32_t inputId = -1;
    int32_t hardwareOutputId = -1;
    int32_t automationMode = 1;
    bool phaseInverted = false;
    bool preRendered = false;
    bool sumToMono = false;
    String preRenderedFile;
};

// Shared by audio and video clips.
struct StagedClip {
    int32_t id = -1;
    int32_t fileId = -1;
    int64_t sourceInPoint = -1;
    int64_t sourceOutPoint = -1;
    int64_t startPoint = -1;
    int64_t endPoint = -1;
    double hue = 0.0;
    bool looped = false;
    String name;
    bool offline = false;
    bool selected = false;
    bool lockedInTime = false;
    int32_t zOrder = 0;
    int32_t crossFadeHeadClipId = -1;
    int32_t crossFadeTailClipId = -1;
    bool autoCrossfade = true;
    std::map<uint32_t, int32_t> channels;  // channel index -> source index
};

struct AreaState {
    // Session header and session state.
    String applicationVersion;
    int64_t selectionStart = 0;
    int64_t playHead = 0;

    StagedMediaFile file;
    StagedTrack track;
    StagedClip clip;

    HostPtr<HostTrack> currentTrack;
    HostPtr<HostClip> currentClip;
    HostPtr<HostVideoTrack> currentVideoTrack;
    HostPtr<HostVideoClip> currentVideoClip;
    HostPtr<HostClipProperties> clipProperties;

    // Racks, components and parameters.
    HostPtr<HostEffectsRack> currentRack;
    HostPtr<HostRackSlot> currentSlot;
    HostPtr<HostComponent> currentComponent;
    uint32_t parameterIndex = 0;
    std::vector<float> parameterValues;  // by parameter index, for the power rule
    bool poweredGiven = false;
    bool derivePower = false;
    bool inputChannelMap = false;
    HostPtr<HostParameterKeyframes> currentKeyframes;

    HostPtr<HostSendList> currentSendList;
    HostPtr<HostSendSlot> currentSendSlot;

    HostPtr<HostClipGroup> currentClipGroup;
    String clipGroupName;

    HostPtr<HostProperties> properties;
    String propertyKey;
};

}  // namespace vspl

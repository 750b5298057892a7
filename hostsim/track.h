// Audio, bus, master and metronome tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/automation.h"
#include "hostsim/clip.h"
#include "hostsim/object.h"
#include "hostsim/rack.h"
#include "hostsim/sends.h"

namespace vspl::sim {

// Values for Track::kind. A new track starts at 0, which is none of them, and SetKind stores other
// numbers too.
inline constexpr uint32_t kAudioTrack = 1;
inline constexpr uint32_t kBusTrack = 2;
inline constexpr uint32_t kMasterTrack = 3;
inline constexpr uint32_t kMetronomeTrack = 4;

// The fields are public: the facets reach them through a reference, and code that builds a session
// directly can set them without leaving journal entries.
class Track final : public Object {
public:
    Track(Session& session, uint32_t id);
    ~Track();

    HostTrack* ImportSide();
    HostTrackSource* ExportSide();

    Clip& AddClip(int32_t id);
    EffectsRack& EnsureEffectsRack();
    Component& EnsureFader();
    Component& EnsureMute();
    Component& EnsurePan();
    Component& EnsureEQ();
    SendList& EnsureSendList();

    const uint32_t id;  // fixed when made: the session finds it by id
    // A stored number; changing it does not move the track in the session's list.
    uint32_t index = 0;
    uint32_t kind = 0;  // kAudioTrack ... kMetronomeTrack
    bool selected = false;
    double hue = 0.0;
    bool minimized = false;
    std::u16string name;
    int32_t height = 0;
    uint32_t channelType = 0;
    bool solo = false;
    bool recordArmed = false;
    bool monitoring = false;
    bool soloSafe = false;
    int32_t outputTrackId = -1;  // -1: none
    int32_t inputId = -1;
    int32_t hardwareOutputId = -1;
    bool phaseInverted = false;
    bool preRendered = false;
    bool sumToMono = false;
    std::u16string preRenderedFile;
    std::vector<std::unique_ptr<Clip>> clips;  // in the order created
    // Null until EnsureEffectsRack is called; the components and the send list below start out
    // null as well.
    std::unique_ptr<EffectsRack> effectsRack;
    std::unique_ptr<Component> fader;
    std::unique_ptr<Component> mute;
    std::unique_ptr<Component> pan;
    std::unique_ptr<Component> eq;
    std::vector<EditParameter> editParameters;
    bool automationLaneOpen = false;
    int32_t automationMode = 0;
    std::unique_ptr<SendList> sendList;
    bool visible = false;

private:
    struct Sides;
    // Declared last, so it is built after the fields and destroyed before them, and the facets
    // never outlive what they refer to.
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

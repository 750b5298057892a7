// Audio clips with their fades, time-stretch settings and properties.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/automation.h"
#include "hostsim/object.h"
#include "hostsim/rack.h"

namespace vspl::sim {

// Cannot be copied because of the unique_ptr member, nor moved because the destructor is declared.
// The facets can therefore keep referring to the owner they were built with.
class Fade final : public Object {
public:
    explicit Fade(Session& session);
    ~Fade();

    HostFade* ImportSide();
    HostFadeSource* ExportSide();

    int64_t startPoint = 0;
    int64_t endPoint = 0;
    uint32_t type = 0;  // 0 log, 1 cosine
    int32_t shape = 0;
    uint32_t crossFadeLinkType = 0;  // 0 symmetric, 1 asymmetric

private:
    // Only declared here, so the facet classes and the host interface they implement stay out of
    // this header.
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

class ClipStretch final : public Object {
public:
    explicit ClipStretch(Session& session);
    ~ClipStretch();

    HostClipStretch* ImportSide();
    HostClipStretchSource* ExportSide();

    uint32_t mode = 0;
    uint32_t type = 0;
    // 0.0 until set, which a reader cannot tell from a ratio that was set to 0.0.
    double ratio = 0.0;
    double pitchAdjustment = 0.0;
    uint32_t quality = 0;
    int32_t transientSensitivity = 0;
    int32_t adaptiveWindowSize = 0;
    bool preserveFormants = false;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

// IsEmpty answers whether the text is empty.
class ClipProperties final : public Object {
public:
    explicit ClipProperties(Session& session);
    ~ClipProperties();

    HostClipProperties* ImportSide();
    HostClipPropertiesSource* ExportSide();

    std::u16string text;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

// Owns its parts outright: destroying the clip destroys its fades, stretch, rack, components and
// properties, and pointers obtained from them go stale.
class Clip final : public Object {
public:
    Clip(Session& session, int32_t id);
    ~Clip();

    HostClip* ImportSide();
    HostClipSource* ExportSide();

    Fade& EnsureFadeIn();
    Fade& EnsureFadeOut();
    ClipStretch& EnsureStretch();
    EffectsRack& EnsureEffectsRack();
    Component& EnsureGain();
    Component& EnsureMute();
    Component& EnsurePan();
    ClipProperties& EnsureProperties();

    // The one field without a default; the constructor has to supply it.
    int32_t id;
    int32_t fileId = 0;
    int64_t sourceInPoint = 0;
    int64_t sourceDuration = 0;
    int64_t startPoint = 0;
    double hue = 0.0;
    bool looped = false;
    std::u16string name;
    bool offline = false;
    bool selected = false;
    int32_t zOrder = 0;
    // Channel -> source channel. The export side answers a channel count of
    // the highest channel + 1 and -1 for channels in between never set.
    std::map<uint32_t, int32_t> channelSources;
    bool lockedInTime = false;
    // Null means the clip has no such part. Code that reads this directly must test it, while
    // EnsureFadeIn gives a usable Fade.
    std::unique_ptr<Fade> fadeIn;
    std::unique_ptr<Fade> fadeOut;
    std::unique_ptr<ClipStretch> stretch;
    bool autoCrossfade = false;
    // Starts at 0, so an unset link reads the same as a link to clip id 0.
    int32_t crossFadeHeadClipId = 0;
    int32_t crossFadeTailClipId = 0;
    std::vector<int64_t> takes;  // source in points, in the order added
    // Kept in the order added, duplicates included.
    std::vector<EditParameter> editParameters;
    std::unique_ptr<EffectsRack> effectsRack;
    std::unique_ptr<Component> gain;
    std::unique_ptr<Component> mute;
    std::unique_ptr<Component> pan;
    std::unique_ptr<ClipProperties> properties;

private:
    struct Sides;
    // Declared last so that it is built after the fields the facets work on and destroyed before
    // them.
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

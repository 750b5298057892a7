#include "format/tracks.h"

#include <stdexcept>

#include "format/automation.h"
#include "format/channel_layout.h"
#include "format/clips.h"
#include "format/racks.h"
#include "format/routing.h"
#include "format/sends.h"
#include "format/video.h"
#include "host/metronome.h"
#include "host/rack.h"
#include "host/sends.h"
#include "host/video.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

constexpr uint32_t kMasterTrack = 3;
constexpr uint32_t kMetronomeTrack = 4;

const char16_t* TrackElementName(uint32_t kind) {
    switch (kind) {
        case 2: return u"busTrack";
        case kMasterTrack: return u"masterTrack";
        case kMetronomeTrack: return u"metronomeTrack";
        default: return u"audioTrack";
    }
}

// Kinds 1 to 3 by id; the metronome's track whatever the id.
HostPtr<HostTrack> FindHostTrack(HostSession& session, uint32_t kind, uint32_t id) {
    if (kind != kMetronomeTrack) return HostPtr<HostTrack>(session.GetTrack(id));
    const HostPtr<HostMetronome> metronome(session.GetMetronome());
    return metronome ? HostPtr<HostTrack>(metronome->GetTrack()) : HostPtr<HostTrack>();
}

void ReadTrackAttributes(StagedTrack& track, const AttributeMap& attributes, bool& laneOpen, bool& visible) {
    for (const auto& [name, value] : attributes) {
        if (name == u"id"sv) {
            ParseUInt32(value, track.id);
        } else if (name == u"index"sv) {
            ParseUInt32(value, track.index);
        } else if (name == u"select"sv) {
            track.selected = ParseStrictBool(value);
        } else if (name == u"phaseInverted"sv) {
            track.phaseInverted = ParseStrictBool(value);
        } else if (name == u"preRendered"sv) {
            track.preRendered = ParseStrictBool(value);
        } else if (name == u"sumtomono"sv) {
            track.sumToMono = ParseStrictBool(value);
        } else if (name == u"automationLaneOpenState"sv) {
            laneOpen = ParseStrictBool(value);
        } else if (name == u"visible"sv) {
            visible = ParseStrictBool(value);
        } else if (name == u"preRenderedFile"sv) {
            track.preRenderedFile = value;
        }
    }
}

// A file is named only when the host has a non-empty one.
void AddPreRenderedFile(HostString* file, AttributeMap& attributes) {
    const HostPtr<HostString> held(file);
    if (held && held->GetLength() != 0) attributes[u"preRenderedFile"] = CopyText(held.Get());
}

bool WriteTrackAudioParameters(const WriteContext& out, HostTrackSource& track) {
    const uint32_t channelType = track.GetChannelType();
    const bool solo = track.IsSolo();
    const bool recordArmed = track.IsRecordArmed();
    const bool monitoring = track.IsMonitoring();
    const bool soloSafe = track.IsSoloSafe();
    const int32_t outputTrackId = track.GetOutputTrackID();
    const int32_t inputId = track.GetInputID();
    const int32_t hardwareOutputId = track.GetHardwareOutputID();
    const int32_t automationMode = track.GetAutomationMode();
    const AttributeMap attributes{{u"audioChannelType", ChannelLayoutWord(channelType)},
                                  {u"solo", FormatBool(solo)},
                                  {u"recordArmed", FormatBool(recordArmed)},
                                  {u"monitoring", FormatBool(monitoring)},
                                  {u"soloSafe", FormatBool(soloSafe)},
                                  {u"automationMode", FormatInt32(automationMode)}};
    return out.xml.StartElement(u"trackAudioParameters", attributes) &&
           WriteTrackRouting(out, outputTrackId, inputId, hardwareOutputId) &&
           WriteComponent(out, u"trackFader", HostPtr<HostComponentSource>(track.GetFaderComponent())) &&
           WriteComponent(out, u"trackMute", HostPtr<HostComponentSource>(track.GetMuteComponent())) &&
           WriteComponent(out, u"trackPan", HostPtr<HostComponentSource>(track.GetPanComponent())) &&
           WriteComponent(out, u"trackEQ", HostPtr<HostComponentSource>(track.GetEQComponent())) &&
           out.xml.EndElement();
}

bool WriteTrackContent(const WriteContext& out, HostTrackSource& track, uint32_t kind) {
    const int32_t height = track.GetHeight();
    const double hue = track.GetHue();
    const bool minimized = track.IsMinimized();
    const String name = CopyText(track.GetName());
    if (!WriteTrackParameters(out, height, hue, minimized, name) || !WriteTrackAudioParameters(out, track) ||
        !WriteRack(out, HostPtr<HostEffectsRackSource>(track.GetEffectsRack())) ||
        !WriteEditParameters(out, track) || !WriteSendList(out, HostPtr<HostSendListSource>(track.GetSendList())))
        return false;
    return kind == kMasterTrack || WriteClips(out, track);
}

}  // namespace

// The track's own attributes reach the host here; its children apply their
// values at their own ends.
void StartTrack(ReaderContext& context, const AttributeMap& attributes, uint32_t kind) {
    AreaState& area = context.area;
    StagedTrack& staged = area.track;
    staged = StagedTrack();
    bool laneOpen = false;
    bool visible = true;
    ReadTrackAttributes(staged, attributes, laneOpen, visible);
    staged.kind = kind;
    area.currentTrack = FindHostTrack(*context.session, kind, staged.id);
    if (!area.currentTrack) throw std::runtime_error("Invalid Track Id");
    HostTrack& track = *area.currentTrack;
    track.SetIndex(staged.index);
    track.SetKind(staged.kind);
    track.SetSelected(staged.selected);
    track.SetAutomationLaneOpen(laneOpen);
    track.SetVisible(visible);
    track.SetPhaseInverted(staged.phaseInverted);
    track.SetPreRendered(staged.preRendered);
    track.SetSumToMono(staged.sumToMono);
    if (!staged.preRenderedFile.empty()) track.SetPreRenderedFile(staged.preRenderedFile.c_str());
}

void EndTrack(ReaderContext& context) { context.area.currentTrack.Reset(); }

// Absent attributes keep what the track start or an earlier
// `trackParameters` of the same track left.
void StartTrackParameters(ReaderContext& context, const AttributeMap& attributes) {
    StagedTrack& track = context.area.track;
    if (const String* value = FindAttribute(attributes, u"trackHeight")) ParseInt32(*value, track.height);
    if (const String* value = FindAttribute(attributes, u"trackHue")) track.hue = ParseDouble(*value);
    if (const String* value = FindAttribute(attributes, u"trackMinimized")) track.minimized = ParseStrictBool(*value);
}

void EndTrackParameters(ReaderContext& context) {
    AreaState& area = context.area;
    if (!area.currentTrack) return;
    HostTrack& track = *area.currentTrack;
    track.SetName(area.track.name.c_str());
    track.SetHeight(area.track.height);
    track.SetHue(area.track.hue);
    track.SetMinimized(area.track.minimized);
}

// `volume` and `mute` are accepted and ignored: the fader and mute
// components carry them.
void StartTrackAudioParameters(ReaderContext& context, const AttributeMap& attributes) {
    StagedTrack& track = context.area.track;
    for (const auto& [name, value] : attributes) {
        if (name == u"audioChannelType"sv) {
            ReadChannelLayout(value, track.channelType);
        } else if (name == u"solo"sv) {
            track.solo = ParseBool(value);
        } else if (name == u"recordArmed"sv) {
            track.recordArmed = ParseBool(value);
        } else if (name == u"monitoring"sv) {
            track.monitoring = ParseBool(value);
        } else if (name == u"soloSafe"sv) {
            track.soloSafe = ParseBool(value);
        } else if (name == u"automationMode"sv) {
            ParseInt32(value, track.automationMode);
        }
    }
}

// The routing values come from `trackOutput` and `trackInput`, -1 without them.
void EndTrackAudioParameters(ReaderContext& context) {
    AreaState& area = context.area;
    if (!area.currentTrack) return;
    HostTrack& track = *area.currentTrack;
    const StagedTrack& staged = area.track;
    track.SetChannelType(staged.channelType);
    track.SetSolo(staged.solo);
    track.SetRecordArmed(staged.recordArmed);
    track.SetMonitoring(staged.monitoring);
    track.SetSoloSafe(staged.soloSafe);
    track.SetOutputTrackID(staged.outputTrackId);
    track.SetInputID(staged.inputId);
    track.SetHardwareOutputID(staged.hardwareOutputId);
    track.SetAutomationMode(staged.automationMode);
}

// The equaliser takes its power from its parameters when the element does
// not give it.
void StartTrackComponent(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    HostComponent* component = nullptr;
    const String* id = FindAttribute(attributes, u"id");
    if (id && area.currentTrack) {
        HostTrack& track = *area.currentTrack;
        if (*id == u"trackFader"sv) {
            component = track.GetFaderComponent();
        } else if (*id == u"trackMute"sv) {
            component = track.GetMuteComponent();
        } else if (*id == u"trackPan"sv) {
            component = track.GetPanComponent();
        } else if (*id == u"trackEQ"sv) {
            component = track.GetEQComponent();
        }
    }
    area.currentComponent.Reset(component);
    ReadComponentAttributes(context, attributes);
    if (id && *id == u"trackEQ"sv) area.derivePower = true;
}

bool WriteTracksSection(const WriteContext& out, HostPtr<HostSessionSource> source) {
    if (!out.xml.StartElement(u"tracks", {})) return false;
    const uint32_t videoTrackCount = source->GetVideoTrackCount();
    for (uint32_t position = 0; position < videoTrackCount; ++position) {
        HostPtr<HostVideoTrackSource> track(source->GetVideoTrack(position));
        if (track && !WriteVideoTrack(out, std::move(track))) return false;
    }
    const uint32_t trackCount = source->GetTrackCount();
    for (uint32_t position = 0; position < trackCount; ++position) {
        HostPtr<HostTrackSource> track(source->GetTrack(position));
        if (track && !WriteTrack(out, std::move(track))) return false;
    }
    return out.xml.EndElement();
}

bool WriteTrack(const WriteContext& out, HostPtr<HostTrackSource> track, const char16_t* elementName) {
    if (!track) return true;
    const uint32_t id = track->GetID();
    const uint32_t index = track->GetIndex();
    const uint32_t kind = track->GetKind();
    const bool selected = track->IsSelected();
    AttributeMap attributes{{u"id", FormatUInt32(id)},
                            {u"index", FormatUInt32(index)},
                            {u"select", FormatBool(selected)},
                            {u"automationLaneOpenState", FormatBool(track->IsAutomationLaneOpen())},
                            {u"visible", FormatBool(track->IsVisible())}};
    if (track->IsPhaseInverted()) attributes[u"phaseInverted"] = u"true";
    if (track->IsPreRendered()) attributes[u"preRendered"] = u"true";
    if (track->IsSumToMono()) attributes[u"sumtomono"] = u"true";
    AddPreRenderedFile(track->GetPreRenderedFile(), attributes);
    if (!elementName) elementName = TrackElementName(kind);
    return out.xml.StartElement(elementName, attributes) && WriteTrackContent(out, *track, kind) &&
           out.xml.EndElement();
}

bool WriteTrackParameters(const WriteContext& out, int32_t height, double hue, bool minimized,
                          const String& name) {
    const AttributeMap attributes{{u"trackHeight", FormatInt32(height)},
                                  {u"trackHue", FormatDouble(hue, StagedTrack().hue)},
                                  {u"trackMinimized", FormatBool(minimized)}};
    return out.xml.StartElement(u"trackParameters", attributes) && out.xml.StartElement(u"name", {}) &&
           (name.empty() || out.xml.AddText(name)) && out.xml.EndElement() && out.xml.EndElement();
}

}  // namespace vspl

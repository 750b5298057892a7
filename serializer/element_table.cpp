/*
 * Describes which elements a session document may hold, and where, and binds the handlers that
 * read them. BuildElementTable makes one row for each pairing of element name and parent state;
 * the state a row enters is the parent that its child rows name, so the rows link up from the root
 * down to the leaves. The bound handlers work on one shared ReaderContext, which carries the
 * collected text and the area state between them. FindRow picks among the rows of a name by the
 * reader's current state, and the reader skips an element without a row together with its subtree.
 */
#include "serializer/element_table.h"

#include <boost/bind/bind.hpp>

#include "format/automation.h"
#include "format/clip_groups.h"
#include "format/clips.h"
#include "format/metronome.h"
#include "format/properties.h"
#include "format/racks.h"
#include "format/routing.h"
#include "format/sends.h"
#include "format/session.h"
#include "format/session_state.h"
#include "format/tracks.h"
#include "format/video.h"
#include "serializer/reader_context.h"

namespace vspl {
namespace {

using namespace boost::placeholders;
using S = State;

void ProgressStep(ReaderContext& context) { context.ProgressStep(); }

// The trimmed text of a `name` element into the field the row names.
void NameText(ReaderContext& context, String* field) {
    // The reader clears the text at each start tag, so a child element drops what stood before it:
    // the text a, an empty child and the text c leave only c.
    Trim(context.text);
    *field = context.text;
}

}  // namespace

// The rows hold a reference to `c` and the addresses of two fields inside its area, so the context
// must outlive the table and must not move. Serializer::Impl declares context_ before table_,
// which constructs it first and destroys it last. Resetting the area by assignment keeps both
// addresses valid.
ElementTable BuildElementTable(ReaderContext& c) {
    // Without boost::ref each binding would copy the context, and the handlers would fill their
    // own copies.
    const auto ctx = boost::ref(c);
    // An empty function: the reader tests a handler before calling it, so such a row only changes
    // the state.
    const boost::function<void(const String&, const AttributeMap&)> pushOnly;
    const boost::function<void(const String&)> none;
    const auto progressStep = boost::bind(&ProgressStep, ctx);
    const auto component = boost::bind(&EndComponent, ctx);
    const auto releaseTrack = boost::bind(&EndTrack, ctx);
    // The kind is copied into the binding, so StartTrack serves four elements: 1 audio, 2 bus, 3
    // master, 4 metronome. `_2` passes on the attributes and drops the element name.
    const auto track = [&](uint32_t kind) { return boost::bind(&StartTrack, ctx, _2, kind); };
    const auto start = [&](void (*handler)(ReaderContext&, const AttributeMap&)) {
        return boost::bind(handler, ctx, _2);
    };
    // There is no placeholder here: boost::bind discards the name the reader passes.
    const auto end = [&](void (*handler)(ReaderContext&)) { return boost::bind(handler, ctx); };

    ElementTable table;
    const auto row = [&](const char16_t* name, S parent, S entered, ElementRow::Start startHandler,
                         ElementRow::End endHandler) {
        // A multimap also accepts a second row with the same name and parent, and FindRow would
        // return whichever it met first. Keeping the pair unique is up to the list below.
        table.emplace(name, ElementRow{parent, entered, std::move(startHandler), std::move(endHandler)});
    };

    row(u"session", S::Root, S::Session, start(&StartSession), end(&EndSession));
    row(u"name", S::Session, S::NameText, pushOnly, end(&EndSessionName));
    // Belongs beside `session`, not inside it. The step is reported from the end handler, so the
    // host hears of it after the section's children have been read.
    row(u"files", S::Root, S::Files, pushOnly, progressStep);
    row(u"file", S::Files, S::File, start(&StartFile), none);
    row(u"audioDevice", S::Root, S::AudioDevice, start(&StartAudioDevice), progressStep);
    row(u"inputPort", S::AudioDevice, S::Port, start(&StartInputPort), none);
    row(u"outputPort", S::AudioDevice, S::Port, start(&StartOutputPort), none);
    row(u"tracks", S::Session, S::Tracks, pushOnly, progressStep);
    row(u"masterTrack", S::Tracks, S::MasterTrack, track(3), releaseTrack);
    row(u"audioTrack", S::Tracks, S::AudioTrack, track(1), releaseTrack);
    row(u"busTrack", S::Tracks, S::BusTrack, track(2), releaseTrack);
    row(u"videoTrack", S::Tracks, S::VideoTrack, start(&StartVideoTrack), end(&EndVideoTrack));
    row(u"metronomeTrack", S::Metronome, S::MetronomeTrack, track(4), releaseTrack);
    // `clip` and `audioClip` share parent, state and handlers, so the rows below AudioClip serve
    // both names.
    row(u"clip", S::AudioTrack, S::AudioClip, start(&StartClip), end(&EndClip));
    row(u"audioClip", S::AudioTrack, S::AudioClip, start(&StartClip), end(&EndClip));
    row(u"channelMap", S::AudioClip, S::ClipChannelMap, pushOnly, none);
    row(u"channel", S::ClipChannelMap, S::ClipChannel, start(&StartClipChannel), none);
    row(u"videoClip", S::VideoTrack, S::VideoClip, start(&StartVideoClip), end(&EndVideoClip));
    row(u"videoFormat", S::VideoClip, S::VideoFormat, start(&StartVideoFormat), none);
    row(u"fadeIn", S::AudioClip, S::FadeIn, boost::bind(&StartFade, ctx, _2, true), none);
    row(u"fadeOut", S::AudioClip, S::FadeOut, boost::bind(&StartFade, ctx, _2, false), none);
    row(u"clipStretch", S::AudioClip, S::ClipStretch, start(&StartClipStretch), none);
    row(u"take", S::AudioClip, S::Take, start(&StartTake), none);
    row(u"editParameter", S::AudioClip, S::EditParameter, start(&StartClipEditParameter), none);
    // A row has one parent, so each kind of track needs its own row. All five enter
    // TrackParameters, which lets a single `name` row serve them; the pop at the end tag brings
    // back the track's own state.
    row(u"trackParameters", S::MasterTrack, S::TrackParameters, start(&StartTrackParameters), end(&EndTrackParameters));
    row(u"trackParameters", S::AudioTrack, S::TrackParameters, start(&StartTrackParameters), end(&EndTrackParameters));
    row(u"trackParameters", S::BusTrack, S::TrackParameters, start(&StartTrackParameters), end(&EndTrackParameters));
    // Video differs only in the end handler. A child ends before its parent, so the name is
    // already in area.track.name when it runs.
    row(u"trackParameters", S::VideoTrack, S::TrackParameters, start(&StartTrackParameters), end(&EndVideoTrackParameters));
    row(u"trackParameters", S::MetronomeTrack, S::TrackParameters, start(&StartTrackParameters), end(&EndTrackParameters));
    row(u"component", S::TrackAudioParameters, S::Component, start(&StartTrackComponent), component);
    row(u"component", S::AudioClip, S::Component, start(&StartClipComponent), component);
    row(u"properties", S::AudioClip, S::ClipProperties, start(&StartClipProperties), end(&EndClipProperties));
    row(u"component", S::EffectsRack, S::Component, start(&StartRackComponent), component);
    // Tracks and clips open a rack through different handlers but enter the same state, so their
    // slots are read alike. VideoTrack has no such row, so a rack there is skipped.
    row(u"effectsRack", S::MasterTrack, S::EffectsRack, start(&StartTrackRack), none);
    row(u"effectsRack", S::AudioTrack, S::EffectsRack, start(&StartTrackRack), none);
    row(u"effectsRack", S::BusTrack, S::EffectsRack, start(&StartTrackRack), none);
    row(u"effectsRack", S::MetronomeTrack, S::EffectsRack, start(&StartTrackRack), none);
    row(u"effectsRack", S::AudioClip, S::EffectsRack, start(&StartClipRack), none);
    row(u"slot", S::EffectsRack, S::Slot, start(&StartSlot), end(&EndSlot));
    // A slot's component has its own state because `presetChunkData` and `channelMap` are accepted
    // only there; `parameter` therefore needs a row for each component state.
    row(u"component", S::Slot, S::SlotComponent, start(&StartSlotComponent), end(&EndSlotComponent));
    row(u"presetChunkData", S::SlotComponent, S::PresetChunkData, pushOnly, end(&EndPresetChunkData));
    row(u"parameter", S::Component, S::Parameter, start(&StartParameter), none);
    row(u"parameter", S::SlotComponent, S::Parameter, start(&StartParameter), none);
    row(u"parameterKeyframes", S::Parameter, S::ParameterKeyframes, start(&StartParameterKeyframes), none);
    row(u"parameterKeyframe", S::ParameterKeyframes, S::ParameterKeyframe, start(&StartParameterKeyframe), none);
    row(u"channelMap", S::SlotComponent, S::ComponentChannelMap, start(&StartComponentChannelMap), none);
    row(u"channel", S::ComponentChannelMap, S::ComponentChannel, start(&StartComponentChannel), none);
    row(u"sendList", S::AudioTrack, S::SendList, start(&StartSendList), none);
    row(u"sendList", S::BusTrack, S::SendList, start(&StartSendList), none);
    row(u"sendList", S::MetronomeTrack, S::SendList, start(&StartSendList), none);
    row(u"sendSlot", S::SendList, S::SendSlot, start(&StartSendSlot), end(&EndSendSlot));
    row(u"component", S::SendSlot, S::Component, start(&StartSendComponent), end(&EndSendComponent));
    row(u"editParameter", S::AudioTrack, S::EditParameter, start(&StartTrackEditParameter), none);
    row(u"editParameter", S::BusTrack, S::EditParameter, start(&StartTrackEditParameter), none);
    row(u"editParameter", S::MasterTrack, S::EditParameter, start(&StartTrackEditParameter), none);
    row(u"editParameter", S::MetronomeTrack, S::EditParameter, start(&StartTrackEditParameter), none);
    row(u"name", S::TrackParameters, S::NameText, pushOnly, boost::bind(&NameText, ctx, &c.area.track.name));
    row(u"trackAudioParameters", S::MasterTrack, S::TrackAudioParameters, start(&StartTrackAudioParameters), end(&EndTrackAudioParameters));
    row(u"trackAudioParameters", S::AudioTrack, S::TrackAudioParameters, start(&StartTrackAudioParameters), end(&EndTrackAudioParameters));
    row(u"trackAudioParameters", S::BusTrack, S::TrackAudioParameters, start(&StartTrackAudioParameters), end(&EndTrackAudioParameters));
    row(u"trackAudioParameters", S::MetronomeTrack, S::TrackAudioParameters, start(&StartTrackAudioParameters), end(&EndTrackAudioParameters));
    row(u"trackInput", S::TrackAudioParameters, S::TrackInput, start(&StartTrackInput), none);
    row(u"trackOutput", S::TrackAudioParameters, S::TrackOutput, start(&StartTrackOutput), none);
    // The panner rows have no handlers, so their attributes are not read.
    row(u"trackPanner", S::TrackAudioParameters, S::TrackPanner, pushOnly, none);
    row(u"fivePointOneLeft", S::TrackPanner, S::FivePointOneLeft, pushOnly, none);
    row(u"fivePointOneRight", S::TrackPanner, S::FivePointOneRight, pushOnly, none);
    row(u"fivePointOneCenter", S::TrackPanner, S::FivePointOneCenter, pushOnly, none);
    row(u"fivePointOneLeftSurround", S::TrackPanner, S::FivePointOneLeftSurround, pushOnly, none);
    row(u"fivePointOneRightSurround", S::TrackPanner, S::FivePointOneRightSurround, pushOnly, none);
    row(u"fivePointOneLFE", S::TrackPanner, S::FivePointOneLfe, pushOnly, none);
    row(u"xmpMetadata", S::Session, S::XmpMetadata, pushOnly, end(&EndXmpMetadata));
    row(u"sessionState", S::Session, S::SessionState, start(&StartSessionState), progressStep);
    row(u"selectionState", S::SessionState, S::SelectionState, start(&StartSelectionState), none);
    row(u"viewState", S::SessionState, S::ViewState, start(&StartViewState), none);
    row(u"timeFormatState", S::SessionState, S::TimeFormatState, start(&StartTimeFormatState), none);
    row(u"mixingOptionState", S::SessionState, S::MixingOptionState, start(&StartMixingOptionState), none);
    row(u"clipGroups", S::Session, S::ClipGroups, pushOnly, progressStep);
    row(u"clipGroup", S::ClipGroups, S::ClipGroup, start(&StartClipGroup), end(&EndClipGroup));
    row(u"metronome", S::Session, S::Metronome, start(&StartMetronome), none);
    // Same handler as for a track's name, bound to another field; the parent state decides which
    // one is filled.
    row(u"name", S::ClipGroup, S::NameText, pushOnly, boost::bind(&NameText, ctx, &c.area.clipGroupName));
    row(u"item", S::ClipGroup, S::ClipGroupItem, start(&StartClipGroupItem), none);
    row(u"properties", S::Session, S::SessionProperties, start(&StartSessionProperties), none);
    row(u"property", S::SessionProperties, S::Property, start(&StartProperty), end(&EndProperty));
    // The bindings own copies of what they need, so nothing returned refers to the local lambdas.
    return table;
}

// For `component` in State::Slot this checks at most five rows and returns the one entering
// SlotComponent; in State::Tracks it returns null. The reader keeps the pointer while the element
// is open, so the table must not lose rows during a parse.
const ElementRow* FindRow(const ElementTable& table, const String& name, State current) {
    const auto [first, last] = table.equal_range(name);
    for (auto row = first; row != last; ++row) {
        if (row->second.parent == current) return &row->second;
    }
    return nullptr;
}

}  // namespace vspl

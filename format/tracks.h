// Audio, bus, master and metronome tracks with their track parameters,
// audio parameters and mixer components.
#pragma once

#include "format/writing.h"
#include "host/session.h"
#include "host/track.h"

namespace vspl {

class ReaderContext;

// kind: 1 audio, 2 bus, 3 master, 4 metronome.
void StartTrack(ReaderContext& context, const AttributeMap& attributes, uint32_t kind);
void EndTrack(ReaderContext& context);
void StartTrackParameters(ReaderContext& context, const AttributeMap& attributes);
void EndTrackParameters(ReaderContext& context);
void StartTrackAudioParameters(ReaderContext& context, const AttributeMap& attributes);
void EndTrackAudioParameters(ReaderContext& context);
void StartTrackComponent(ReaderContext& context, const AttributeMap& attributes);

// `tracks`: the video tracks first, then the other tracks.
bool WriteTracksSection(const WriteContext& out, HostPtr<HostSessionSource> source);
// One track, as the element its kind names, or as `elementName` when given
// (the metronome's track is a `metronomeTrack` whatever its kind).
bool WriteTrack(const WriteContext& out, HostPtr<HostTrackSource> track, const char16_t* elementName = nullptr);
// `trackParameters` with its `name`, shared with video tracks.
bool WriteTrackParameters(const WriteContext& out, int32_t height, double hue, bool minimized,
                          const String& name);

}  // namespace vspl

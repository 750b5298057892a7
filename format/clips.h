// Audio clips with their fades, time stretch, takes, channel map, envelopes
// and properties.
#pragma once

#include "format/writing.h"
#include "host/clip.h"
#include "host/track.h"

namespace vspl {

class ReaderContext;

// Resets the staged clip and fills it from a clip element's attributes;
// shared with video clips.
void ReadClipAttributes(ReaderContext& context, const AttributeMap& attributes);

// Sums and differences of host time positions wrap around instead of
// overflowing; the host's positions are passed on, never checked.
int64_t AddPositions(int64_t position, int64_t offset);
int64_t SubtractPositions(int64_t position, int64_t other);

void StartClip(ReaderContext& context, const AttributeMap& attributes);
void EndClip(ReaderContext& context);
void StartClipChannel(ReaderContext& context, const AttributeMap& attributes);
void StartFade(ReaderContext& context, const AttributeMap& attributes, bool fadeIn);
void StartClipStretch(ReaderContext& context, const AttributeMap& attributes);
void StartTake(ReaderContext& context, const AttributeMap& attributes);
void StartClipProperties(ReaderContext& context, const AttributeMap& attributes);
void EndClipProperties(ReaderContext& context);
void StartClipComponent(ReaderContext& context, const AttributeMap& attributes);

// Every audio clip of the track.
bool WriteClips(const WriteContext& out, HostTrackSource& track);

}  // namespace vspl

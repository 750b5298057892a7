// Video tracks, video clips and their frame formats.
#pragma once

#include "format/writing.h"
#include "host/video.h"

namespace vspl {

class ReaderContext;

// Throws std::runtime_error when the host has no track with the given id.
void StartVideoTrack(ReaderContext& context, const AttributeMap& attributes);
void EndVideoTrack(ReaderContext& context);
void EndVideoTrackParameters(ReaderContext& context);
// Skips the element when no clip can be created, as without a current track.
void StartVideoClip(ReaderContext& context, const AttributeMap& attributes);
void EndVideoClip(ReaderContext& context);
void StartVideoFormat(ReaderContext& context, const AttributeMap& attributes);

// A null track writes nothing and counts as success.
bool WriteVideoTrack(const WriteContext& out, HostPtr<HostVideoTrackSource> track);

}  // namespace vspl

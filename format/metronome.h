// The metronome's settings; its track is read and written as a track.
#pragma once

#include "format/writing.h"
#include "host/session.h"

namespace vspl {

class ReaderContext;

void StartMetronome(ReaderContext& context, const AttributeMap& attributes);

// Writes nothing for a host without a metronome.
bool WriteMetronome(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

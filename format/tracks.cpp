// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/tracks.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartTrack(ReaderContext&, const AttributeMap&, uint32_t) {}
void EndTrack(ReaderContext&) {}
void StartTrackParameters(ReaderContext&, const AttributeMap&) {}
void EndTrackParameters(ReaderContext&) {}
void StartTrackAudioParameters(ReaderContext&, const AttributeMap&) {}
void EndTrackAudioParameters(ReaderContext&) {}
void StartTrackComponent(ReaderContext&, const AttributeMap&) {}
bool WriteTracksSection(const WriteContext&, HostPtr<HostSessionSource>) { return true; }
bool WriteTrack(const WriteContext&, HostPtr<HostTrackSource>) { return true; }
bool WriteTrackParameters(const WriteContext&, int32_t, double, bool, const String&) { return true; }

}  // namespace vspl

// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/video.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartVideoTrack(ReaderContext&, const AttributeMap&) {}
void EndVideoTrack(ReaderContext&) {}
void EndVideoTrackParameters(ReaderContext&) {}
void StartVideoClip(ReaderContext&, const AttributeMap&) {}
void EndVideoClip(ReaderContext&) {}
void StartVideoFormat(ReaderContext&, const AttributeMap&) {}
bool WriteVideoTrack(const WriteContext&, HostPtr<HostVideoTrackSource>) { return true; }

}  // namespace vspl

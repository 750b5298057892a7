// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/clips.h"

#include "serializer/reader_context.h"

namespace vspl {

void ReadClipAttributes(ReaderContext&, const AttributeMap&) {}
void StartClip(ReaderContext&, const AttributeMap&) {}
void EndClip(ReaderContext&) {}
void StartClipChannel(ReaderContext&, const AttributeMap&) {}
void StartFade(ReaderContext&, const AttributeMap&, bool) {}
void StartClipStretch(ReaderContext&, const AttributeMap&) {}
void StartTake(ReaderContext&, const AttributeMap&) {}
void StartClipProperties(ReaderContext&, const AttributeMap&) {}
void EndClipProperties(ReaderContext&) {}
void StartClipComponent(ReaderContext&, const AttributeMap&) {}
bool WriteClips(const WriteContext&, HostTrackSource&) { return true; }

}  // namespace vspl

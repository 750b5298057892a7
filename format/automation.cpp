// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/automation.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartParameterKeyframes(ReaderContext&, const AttributeMap&) {}
void StartParameterKeyframe(ReaderContext&, const AttributeMap&) {}
void StartTrackEditParameter(ReaderContext&, const AttributeMap&) {}
void StartClipEditParameter(ReaderContext&, const AttributeMap&) {}
bool WriteKeyframes(const WriteContext&, HostPtr<HostParameterKeyframesSource>) { return true; }
bool WriteEditParameter(const WriteContext&, uint32_t, uint32_t) { return true; }

}  // namespace vspl

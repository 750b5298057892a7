// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/routing.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartTrackInput(ReaderContext&, const AttributeMap&) {}
void StartTrackOutput(ReaderContext&, const AttributeMap&) {}
void StartAudioDevice(ReaderContext&, const AttributeMap&) {}
void StartInputPort(ReaderContext&, const AttributeMap&) {}
void StartOutputPort(ReaderContext&, const AttributeMap&) {}
bool WriteTrackRouting(const WriteContext&, int32_t, int32_t, int32_t) { return true; }
bool WriteAudioDeviceSection(const WriteContext&, HostPtr<HostSessionSource>) { return true; }

}  // namespace vspl

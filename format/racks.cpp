// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/racks.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartTrackRack(ReaderContext&, const AttributeMap&) {}
void StartClipRack(ReaderContext&, const AttributeMap&) {}
void StartRackComponent(ReaderContext&, const AttributeMap&) {}
void StartSlot(ReaderContext&, const AttributeMap&) {}
void EndSlot(ReaderContext&) {}
void StartSlotComponent(ReaderContext&, const AttributeMap&) {}
void EndSlotComponent(ReaderContext&) {}
void EndPresetChunkData(ReaderContext&) {}
void StartParameter(ReaderContext&, const AttributeMap&) {}
void StartComponentChannelMap(ReaderContext&, const AttributeMap&) {}
void StartComponentChannel(ReaderContext&, const AttributeMap&) {}
void ReadComponentAttributes(ReaderContext&, const AttributeMap&) {}
void EndComponent(ReaderContext&) {}
bool WriteRack(const WriteContext&, HostPtr<HostEffectsRackSource>) { return true; }
bool WriteComponent(const WriteContext&, const String&, HostPtr<HostComponentSource>) { return true; }

}  // namespace vspl

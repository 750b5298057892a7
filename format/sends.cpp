// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/sends.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartSendList(ReaderContext&, const AttributeMap&) {}
void StartSendSlot(ReaderContext&, const AttributeMap&) {}
void EndSendSlot(ReaderContext&) {}
void StartSendComponent(ReaderContext&, const AttributeMap&) {}
void EndSendComponent(ReaderContext&) {}
bool WriteSendList(const WriteContext&, HostPtr<HostSendListSource>) { return true; }

}  // namespace vspl

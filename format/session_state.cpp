// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/session_state.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartSessionState(ReaderContext&, const AttributeMap&) {}
void StartSelectionState(ReaderContext&, const AttributeMap&) {}
void StartViewState(ReaderContext&, const AttributeMap&) {}
void StartTimeFormatState(ReaderContext&, const AttributeMap&) {}
void StartMixingOptionState(ReaderContext&, const AttributeMap&) {}
bool WriteSessionState(const WriteContext&, HostPtr<HostSessionSource>) { return true; }

}  // namespace vspl

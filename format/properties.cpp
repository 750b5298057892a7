// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/properties.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartSessionProperties(ReaderContext&, const AttributeMap&) {}
void StartProperty(ReaderContext&, const AttributeMap&) {}
void EndProperty(ReaderContext&) {}
void EndXmpMetadata(ReaderContext&) {}
bool WriteXmpMetadata(const WriteContext&, HostPtr<HostSessionSource>) { return true; }
bool WriteProperties(const WriteContext&, HostPtr<HostSessionSource>) { return true; }

}  // namespace vspl

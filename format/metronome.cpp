// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/metronome.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartMetronome(ReaderContext&, const AttributeMap&) {}
bool WriteMetronome(const WriteContext&, HostPtr<HostSessionSource>) { return true; }

}  // namespace vspl

// Not built yet: handlers accept their elements and change nothing;
// writers write nothing and succeed.
#include "format/clip_groups.h"

#include "serializer/reader_context.h"

namespace vspl {

void StartClipGroup(ReaderContext&, const AttributeMap&) {}
void EndClipGroup(ReaderContext&) {}
void StartClipGroupItem(ReaderContext&, const AttributeMap&) {}
bool WriteClipGroups(const WriteContext&, HostPtr<HostSessionSource>) { return true; }

}  // namespace vspl

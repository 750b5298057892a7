// Groups of clips across tracks.
#pragma once

#include "format/writing.h"
#include "host/session.h"

namespace vspl {

class ReaderContext;

// The group stays current from its start to its end; items read in between are added to it.
void StartClipGroup(ReaderContext& context, const AttributeMap& attributes);
void EndClipGroup(ReaderContext& context);
void StartClipGroupItem(ReaderContext& context, const AttributeMap& attributes);

// Stops at the first failed write.
bool WriteClipGroups(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

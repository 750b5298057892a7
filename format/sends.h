// A track's send list and its send slots.
#pragma once

#include "format/writing.h"
#include "host/sends.h"

namespace vspl {

class ReaderContext;

void StartSendList(ReaderContext& context, const AttributeMap& attributes);
void StartSendSlot(ReaderContext& context, const AttributeMap& attributes);
void EndSendSlot(ReaderContext& context);
void StartSendComponent(ReaderContext& context, const AttributeMap& attributes);
void EndSendComponent(ReaderContext& context);

// Writes nothing for a list without slots.
bool WriteSendList(const WriteContext& out, HostPtr<HostSendListSource> sendList);

}  // namespace vspl

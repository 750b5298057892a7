// The session's view, selection, time format and mixing state.
#pragma once

#include "format/writing.h"
#include "host/session.h"

namespace vspl {

class ReaderContext;

void StartSessionState(ReaderContext& context, const AttributeMap& attributes);
void StartSelectionState(ReaderContext& context, const AttributeMap& attributes);
void StartViewState(ReaderContext& context, const AttributeMap& attributes);
void StartTimeFormatState(ReaderContext& context, const AttributeMap& attributes);
void StartMixingOptionState(ReaderContext& context, const AttributeMap& attributes);

bool WriteSessionState(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

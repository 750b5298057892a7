// The session's free-form properties and its XMP metadata packet.
#pragma once

#include "format/writing.h"
#include "host/session.h"

namespace vspl {

class ReaderContext;

void StartSessionProperties(ReaderContext& context, const AttributeMap& attributes);
void StartProperty(ReaderContext& context, const AttributeMap& attributes);
void EndProperty(ReaderContext& context);
void EndXmpMetadata(ReaderContext& context);

bool WriteXmpMetadata(const WriteContext& out, HostPtr<HostSessionSource> source);
bool WriteProperties(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

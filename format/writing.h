// What every element writer receives, and the small helpers they share.
#pragma once

#include "host/host_ptr.h"
#include "host/host_string.h"
#include "xml/values.h"
#include "xml/writer.h"

namespace vspl {

struct WriteContext {
    SessionXMLWriter& xml;
    const String& sessionPath;  // the export file; base of relative media paths
};

// The text of a host string, empty for a null one. The reference taken for
// the copy is dropped before it returns.
String CopyText(HostString* text);

// An element without children or text.
bool WriteEmptyElement(const WriteContext& out, const char16_t* name, const AttributeMap& attributes);

}  // namespace vspl

// The document's outer layer: the `session` element with its header and
// `name`, and the `files` list of media files.
#pragma once

#include "format/writing.h"
#include "host/session.h"

namespace vspl {

class ReaderContext;

void StartSession(ReaderContext& context, const AttributeMap& attributes);
void EndSession(ReaderContext& context);
void EndSessionName(ReaderContext& context);
void StartFile(ReaderContext& context, const AttributeMap& attributes);

// `session` with its header, `name` and the session's other sections.
bool WriteSessionSection(const WriteContext& out, HostPtr<HostSessionSource> source);
bool WriteFilesSection(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

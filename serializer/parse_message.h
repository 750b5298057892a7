// The text with which a parse problem reaches the host's message sink.
#pragma once

#include <cstdint>

#include "xml/values.h"

namespace vspl {

enum class ParseProblemKind { Error, FatalError, Warning };

// "XML FATAL ERROR: (line: 12, col: 7) [publicId systemId] message\n", the
// bracket only when the library knows either identifier.
String ParseProblemMessage(ParseProblemKind kind, uint64_t line, uint64_t column, const String& publicId,
                           const String& systemId, const String& message);

}  // namespace vspl

/*
 * Builds the one-line text of a parse problem from its kind, position, identifiers and message.
 */
#include "serializer/parse_message.h"

#include <string>

namespace vspl {
namespace {

const char* Prefix(ParseProblemKind kind) {
    switch (kind) {
        case ParseProblemKind::Error: return "XML ERROR: (line: ";
        case ParseProblemKind::FatalError: return "XML FATAL ERROR: (line: ";
        case ParseProblemKind::Warning: return "XML WARNING: (line: ";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

}  // namespace

String ParseProblemMessage(ParseProblemKind kind, uint64_t line, uint64_t column, const String& publicId,
                           const String& systemId, const String& message) {
    String text = Widen(Prefix(kind)) + Widen(std::to_string(line).c_str()) + u", col: " +
                  Widen(std::to_string(column).c_str()) + u") ";
    // One identifier is enough, and the space stays: an empty publicId with systemId a.vmtx gives
    // "[ a.vmtx] ".
    if (!publicId.empty() || !systemId.empty()) text += u"[" + publicId + u" " + systemId + u"] ";
    return text + message + u"\n";
}

}  // namespace vspl

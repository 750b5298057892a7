// vmtx check: a session document against the schema of the format, then the
// imported session against what a schema cannot say.
#pragma once

#include <string>
#include <vector>

#include "tools/schema_validation.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

class Tool;

// The findings of an imported session, each for `file` and without a place:
// ids that name nothing, ids given twice, and values that cannot be meant.
std::vector<Finding> CheckSession(const sim::Session& session, const std::string& file);

// `FILE:LINE:COLUMN: error: message`, one finding a line (line breaks in
// the message escaped).
std::string FindingAsText(const Finding& finding);
std::string FindingsAsText(const std::vector<Finding>& findings);
// A JSON array of {"severity", "file", "line", "column", "code", "ids",
// "message"}; line and column only for findings with a place, ids (an
// object of kind and id, {"track": 3, "clip": 7}) only for findings about
// objects.
std::string FindingsAsJson(const std::vector<Finding>& findings);

// The schema beside the executable, in its share folder, or in the source tree.
std::string DefaultSchemaPath();

// `check [--json] [--strict] [--schema PATH] FILE`: prints the findings on
// standard output (a document that is not well-formed: that one on standard
// error) and answers the exit status: 0 without errors, 1 with any, 2 for
// wrong usage. --strict makes the warnings about names errors.
int Check(Tool& tool, const std::vector<std::string>& operands);

}  // namespace vspl::tool

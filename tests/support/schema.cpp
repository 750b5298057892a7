/*
 * Runs the schema validator on one document and turns its findings into text, one line each in the
 * validator's order, so that a test can compare with an empty string and show the findings when it
 * fails.
 */
#include "tests/support/schema.h"

#include <sstream>
#include <vector>

#include "tools/schema_validation.h"

namespace vspl::test {

std::string SchemaFindings(const std::string& path, const std::string& schema, std::string_view root) {
    std::vector<tool::Finding> findings;
    tool::ValidateAgainstSchema(path, schema, findings, {.root = root});
    std::ostringstream text;
    for (const tool::Finding& finding : findings) {
        text << finding.file << ":" << finding.line << ":" << finding.column << ": "
             << (finding.severity == tool::Finding::Severity::Error ? "error" : "warning") << ": "
             << finding.message << "\n";
    }
    return text.str();
}

}  // namespace vspl::test

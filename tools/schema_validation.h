// Validation of a session document against the schema of the format, with
// Xerces-C's own schema validator.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vspl::tool {

struct Finding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string file;  // empty for a finding about the session as a whole
    uint64_t line = 0;  // 0 when the finding has no place in a file
    uint64_t column = 0;
    std::string message;
};

// Validates the document at `documentPath` (UTF-8) against the schema at
// `schemaPath` and appends what the validator reports, each with its place;
// a schema that cannot be loaded is reported against the schema's file.
// Starts and stops the XML library itself. A root element other than `root`
// is an error. False when anything was appended as an error.
bool ValidateAgainstSchema(const std::string& documentPath, const std::string& schemaPath,
                           std::vector<Finding>& findings, std::string_view root = "vmtx");

}  // namespace vspl::tool

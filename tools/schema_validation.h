// Validation of a session document against the schema of the format, with
// Xerces-C's own schema validator, and the names and values of the document
// against what the schema declares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vspl::tool {

struct Finding {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    std::string file;  // empty for a finding about the session as a whole
    uint64_t line = 0;  // 0 when the finding has no place in a file
    uint64_t column = 0;
    std::string message;
    std::string code;  // the kind of finding, stable from release to release
    std::vector<std::pair<std::string, int64_t>> ids;  // the objects it is about: {"track", 3}, {"clip", 7}
};

// Codes of the findings about names, which --strict makes errors, and of a
// document that is not well-formed.
inline constexpr const char* kUnknownElement = "unknown-element";
inline constexpr const char* kUnknownAttribute = "unknown-attribute";
inline constexpr const char* kUnusedAttribute = "unused-attribute";
inline constexpr const char* kNotWellFormed = "not-well-formed";

struct Validation {
    // Also warn about elements and attributes the schema does not declare
    // (with the nearest declared name), about attributes the reader reads
    // but does not use, and say of a value the schema refuses which
    // attribute of which element it is and what that attribute takes.
    bool names = false;
    // The root element the document must have.
    std::string_view root = "vmtx";
};

// Validates the document at `documentPath` (UTF-8) against the schema at
// `schemaPath` and appends what the validator reports, each with its place;
// a schema that cannot be loaded is reported against the schema's file.
// Starts and stops the XML library itself. A root element other than the
// validation's `root` is an error. False when anything was appended as an error.
bool ValidateAgainstSchema(const std::string& documentPath, const std::string& schemaPath,
                           std::vector<Finding>& findings, const Validation& validation = {});

}  // namespace vspl::tool

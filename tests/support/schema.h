// The schema of the format, for tests that check what the plug-in writes.
#pragma once

#include <string>
#include <string_view>

namespace vspl::test {

// The validator's findings for the document at `path`, one
// `FILE:LINE:COLUMN: severity: message` a line; empty when it is valid.
// A root element other than `root` is a finding.
std::string SchemaFindings(const std::string& path, const std::string& schema = VMTX_SCHEMA_PATH,
                           std::string_view root = "vmtx");

}  // namespace vspl::test

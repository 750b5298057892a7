// The vmtx command run as a user runs it, with its output captured.
#pragma once

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace vspl::test {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ShellQuoted(const std::string& text);

// Runs `program` with `arguments`; its output lands in `folder` while it runs.
Outcome RunProgram(const ScratchFolder& folder, const std::string& program, const std::vector<std::string>& arguments);

// Runs build/bin/vmtx with `arguments`, as RunProgram.
Outcome RunVmtx(const ScratchFolder& folder, const std::vector<std::string>& arguments);

}  // namespace vspl::test

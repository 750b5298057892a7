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

// Runs `program` with `arguments`, standard input from the file `input` and
// the shell assignments `environment` ("TMPDIR=/x NO_COLOR=1") before it; its
// output lands in `folder` while it runs.
Outcome RunProgram(const ScratchFolder& folder, const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& input = "/dev/null", const std::string& environment = "");

// Runs build/bin/vmtx with `arguments`, as RunProgram.
Outcome RunVmtx(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                const std::string& input = "/dev/null", const std::string& environment = "");

}  // namespace vspl::test

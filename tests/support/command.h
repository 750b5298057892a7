// The vmtx command run as a user runs it, from the build folder.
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

// Runs vmtx with `arguments`, its output captured in files of `folder`.
Outcome RunVmtx(const ScratchFolder& folder, const std::vector<std::string>& arguments);

}  // namespace vspl::test

// The vmtx commands beyond the basic four. Each checks its operands, answers
// kExitUsage when they are wrong, and then loads the plug-in through `tool`.
#pragma once

#include <string>
#include <vector>

#include "tools/command.h"

namespace vspl::tool {

using Operands = std::vector<std::string>;

int Media(Tool& tool, const Operands& operands);
int Relink(Tool& tool, const Operands& operands);
int Diff(Tool& tool, const Operands& operands);
int GitDiff(Tool& tool, const Operands& operands);
int Dump(Tool& tool, const Operands& operands);

}  // namespace vspl::tool

// vmtx convert: a session to a DAWproject archive and back.
#pragma once

#include <string>
#include <vector>

namespace vspl::tool {

class Tool;

// `convert IN OUT [--to dawproject|vmtx] [--report FILE] [--strict]
// [--schemas DIR]`: answers the exit status.
int Convert(Tool& tool, const std::vector<std::string>& operands);

}  // namespace vspl::tool

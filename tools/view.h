// vmtx view: the session as one self-contained HTML page.
#pragma once

#include <ostream>
#include <string_view>

#include "tools/commands.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

int View(Tool& tool, const Operands& operands);

// The page: the session's values as JSON inside it, drawn by the page's own
// script. Nothing from the document reaches the page as markup.
void WriteViewPage(const sim::Session& session, std::ostream& out);

// The parts of the page around its data (tools/view_page.cpp).
extern const std::string_view kViewPageHead;
extern const std::string_view kViewPageTail;

}  // namespace vspl::tool

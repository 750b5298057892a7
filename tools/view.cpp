// vmtx view: the session as one self-contained HTML page, made from the
// in-memory host after the plug-in's import.
#include "tools/view.h"

#include <fstream>
#include <iostream>
#include <string>

#include "hostsim/session.h"
#include "tools/session_json.h"
#include "tools/session_summary.h"
#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

// JSON that may stand inside a <script> element: "<" only occurs inside its
// strings, where \u003c means the same, so no text can close the element or
// open a comment.
std::string ScriptSafe(const std::string& json) {
    std::string out;
    out.reserve(json.size() + json.size() / 64);
    for (const char c : json) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

std::string DefaultOutput(const std::string& input) {
    return Utf8Name(Utf8Path(input).replace_extension(".html"));
}

}  // namespace

void WriteViewPage(const sim::Session& session, std::ostream& out) {
    Json data;
    data["session"] = SessionJson(session);
    data["summary"] = SummaryJson(session);
    out << kViewPageHead << ScriptSafe(JsonText(data)) << kViewPageTail;
}

int View(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"-o", true}}, {"FILE"})) return tool.Misuse(arguments.problem());
    const std::string& input = arguments.positional()[0];
    const std::string output = arguments.Has("-o") ? arguments.Value("-o") : DefaultOutput(input);
    if (output == input) return tool.Misuse("the page would overwrite " + input);
    sim::Session session;
    if (!ImportSession(tool, input, session)) return kExitFailed;
    PrintMessages(session);
    std::ofstream file;
    std::ostream* out = &std::cout;
    if (output != kStandardOutput) {
        file.open(Utf8Path(output), std::ios::binary | std::ios::trunc);
        out = &file;
    }
    if (*out) WriteViewPage(session, *out);
    // Closing writes the rest, and can fail too.
    if (out == &file) {
        file.close();
    } else {
        out->flush();
    }
    if (!*out) {
        Fail("cannot write " + (out == &file ? output : std::string("the page to standard output")));
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace vspl::tool

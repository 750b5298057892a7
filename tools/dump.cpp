// vmtx dump: everything an import leaves in the host, as JSON.
#include <iostream>

#include "hostsim/session.h"
#include "tools/commands.h"
#include "tools/session_json.h"

namespace vspl::tool {

int Dump(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--resolve"}})) return tool.Misuse(arguments.problem());
    if (arguments.positional().size() != 1) return tool.Misuse();
    const MediaPaths paths = arguments.Has("--resolve") ? MediaPaths::Resolved : MediaPaths::Stored;
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session, paths)) return kExitFailed;
    PrintMessages(session);
    std::cout << SessionJson(session).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    return kExitOk;
}

}  // namespace vspl::tool

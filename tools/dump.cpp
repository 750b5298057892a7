// vmtx dump: everything an import leaves in the host, as JSON.
#include <iostream>

#include "hostsim/session.h"
#include "tools/commands.h"
#include "tools/session_json.h"

namespace vspl::tool {

int Dump(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--resolve"}}, {"FILE"})) return tool.Misuse(arguments.problem());
    const MediaPaths paths = arguments.Has("--resolve") ? MediaPaths::Resolved : MediaPaths::Stored;
    sim::Session session;
    if (!ImportSession(tool, arguments.positional()[0], session, paths)) return kExitFailed;
    PrintMessages(session);
    std::cout << JsonDocument(SessionJson(session));
    return kExitOk;
}

}  // namespace vspl::tool

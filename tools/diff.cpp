// vmtx diff: two sessions compared by the values the host holds after
// importing each, so that formatting and attribute order play no part.
#include <iostream>
#include <string>

#include "hostsim/session.h"
#include "tools/commands.h"
#include "tools/session_diff.h"
#include "tools/session_json.h"

namespace vspl::tool {

int Diff(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--resolve"}, {"--json"}}, {"A", "B"})) return tool.Misuse(arguments.problem());
    const MediaPaths paths = arguments.Has("--resolve") ? MediaPaths::Resolved : MediaPaths::Stored;
    const std::string& first = arguments.positional()[0];
    const std::string& second = arguments.positional()[1];
    if (!InputExists(first) || !InputExists(second)) return kExitFailed;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return kExitFailed;
    sim::Session before;
    sim::Session after;
    Run run(*plugin);
    if (!run.Register() || !run.Import(before, first, paths)) return kExitFailed;
    PrintMessages(before);
    if (!run.Import(after, second, paths)) return kExitFailed;
    PrintMessages(after);
    const std::vector<Difference> differences = SessionDifferences(SessionJson(before), SessionJson(after));
    if (arguments.Has("--json")) {
        std::cout << JsonDocument(DifferencesJson(differences));
    } else {
        for (const Difference& difference : differences) std::cout << DifferenceText(difference) << "\n";
    }
    return differences.empty() ? kExitOk : kExitFailed;
}

}  // namespace vspl::tool

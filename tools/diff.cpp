// vmtx diff: two sessions compared by the values the host holds after
// importing each, so that formatting and attribute order play no part.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "hostsim/session.h"
#include "tools/commands.h"
#include "tools/session_diff.h"
#include "tools/session_json.h"

namespace vspl::tool {

namespace {

// Compares the sessions of two documents and prints the differences: 0
// when they are equal, 1 when they differ, -1 when one cannot be imported.
int Compare(Tool& tool, const std::string& first, const std::string& second, MediaPaths paths, bool json) {
    if (!InputExists(first) || !InputExists(second)) return -1;
    PluginLibrary* plugin = tool.Plugin();
    if (!plugin) return -1;
    sim::Session before;
    sim::Session after;
    Run run(*plugin);
    if (!run.Register() || !run.Import(before, first, paths)) return -1;
    PrintMessages(before);
    if (!run.Import(after, second, paths)) return -1;
    PrintMessages(after);
    const std::vector<Difference> differences = SessionDifferences(SessionJson(before), SessionJson(after));
    if (json) {
        std::cout << JsonDocument(DifferencesJson(differences));
    } else {
        for (const Difference& difference : differences) std::cout << DifferenceText(difference) << "\n";
    }
    return differences.empty() ? 0 : 1;
}

}  // namespace

int Diff(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {{"--resolve"}, {"--json"}}, {"A", "B"})) return tool.Misuse(arguments.problem());
    const MediaPaths paths = arguments.Has("--resolve") ? MediaPaths::Resolved : MediaPaths::Stored;
    const int compared =
        Compare(tool, arguments.positional()[0], arguments.positional()[1], paths, arguments.Has("--json"));
    return compared == 0 ? kExitOk : kExitFailed;
}

// git runs an external diff as COMMAND PATH OLD-FILE OLD-HEX OLD-MODE
// NEW-FILE NEW-HEX NEW-MODE, and for a rename also NEW-PATH and a note. A
// side that does not exist is /dev/null. Any status but 0 stops git, so a
// difference answers 0, as git's own diff does.
int GitDiff(Tool& tool, const Operands& operands) {
    Arguments arguments;
    if (!arguments.Parse(operands, {},
                         {"PATH", "OLD-FILE", "OLD-HEX", "OLD-MODE", "NEW-FILE", "NEW-HEX", "NEW-MODE", "[NEW-PATH]",
                          "[NOTE]"})) {
        return tool.Misuse(arguments.problem());
    }
    const std::vector<std::string>& given = arguments.positional();
    const std::string& path = given[0];
    const std::string& newPath = given.size() > 7 ? given[7] : path;
    std::cout << "vmtx diff a/" << path << " b/" << newPath << "\n";
    std::cout.flush();
    constexpr std::string_view kNone = "/dev/null";
    if (given[1] == kNone || given[4] == kNone) {
        std::cout << "session " << (given[1] == kNone ? "added" : "removed") << "\n";
        return kExitOk;
    }
    return Compare(tool, given[1], given[4], MediaPaths::Stored, false) < 0 ? kExitFailed : kExitOk;
}

}  // namespace vspl::tool

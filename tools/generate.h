// Synthetic sessions of a chosen size, for measuring imports and exports:
// the proportions of a long project (audio tracks with mixers, racks and
// sends, many clips with fades, envelopes and takes, dense automation, media
// files, clip groups), the same session for the same seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

class PluginLibrary;
class Tool;

// Fills an empty session with `audioTracks` audio tracks and what goes with
// them: one bus track for every eight, a master track, a metronome, media
// files, clip groups, session state and properties.
void BuildSyntheticSession(sim::Session& session, uint32_t audioTracks, uint32_t seed);

// Exports, through `plugin` (registered), a synthetic session of about
// `megabytes` to `path`. False with `error` set when an export fails.
bool GenerateDocument(PluginLibrary& plugin, const std::string& path, double megabytes, uint32_t seed,
                      std::string& error);

// `vmtx generate OUT MEGABYTES [SEED]`.
int Generate(Tool& tool, const std::vector<std::string>& operands);

}  // namespace vspl::tool

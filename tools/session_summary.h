// The short human-readable summary of an imported session that `vmtx info` prints.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tools/session_json.h"

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

// A clip and the media file id it names.
struct ClipUse {
    bool video = false;
    uint32_t trackId = 0;
    int32_t clipId = 0;
    int32_t fileId = 0;

    std::string Text() const;        // "track 3 clip 7", "video track 1 clip 2"
    std::string TextWithFile() const;  // "track 3 clip 7 (file 9)"
};

// [{"video", "trackId", "clipId", "fileId"}, ...]
Json ClipUsesJson(const std::vector<ClipUse>& clips);

// Which clips use each media file, and the clips whose file id names no
// media file.
struct MediaUses {
    std::map<int32_t, std::vector<ClipUse>> clipsOfFile;
    std::vector<ClipUse> dangling;
};
MediaUses FindMediaUses(const sim::Session& session);

// `clips`: each track's clips, one a line. A long media list is folded.
void PrintSummary(const sim::Session& session, std::ostream& out, bool clips = false);

// The same summary as JSON, for `vmtx info --json`; with `clips`, each
// track holds its clips in "clipList".
Json SummaryJson(const sim::Session& session, bool clips = false);

}  // namespace vspl::tool

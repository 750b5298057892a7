// The session's metronome and the track it plays through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"
#include "hostsim/track.h"

namespace vspl::sim {

class Metronome final : public Object {
public:
    explicit Metronome(Session& session);
    ~Metronome();

    HostMetronome* ImportSide();
    HostMetronomeSource* ExportSide();

    // The metronome's own track, created when it has none. It is not one of
    // the session's tracks; its id is 0 unless a test sets one (import has no
    // setter for it).
    Track& EnsureTrack();

    bool enabled = false;
    int32_t soundSet = 0;
    std::vector<int32_t> pattern;  // beat codes
    std::unique_ptr<Track> track;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

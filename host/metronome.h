// The session's metronome; it plays through a track of its own.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostMetronome : public HostObject {
public:
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetSoundSet(int32_t code) = 0;
    // beats: codes 0 none, 1 down beat, 2 up beat, 3 subdivision; valid during the call.
    virtual void SetPattern(const int32_t* beats, uint32_t count) = 0;
    virtual HostTrack* GetTrack() = 0;  // may be null

protected:
    ~HostMetronome() = default;
};

class HostMetronomeSource : public HostObject {
public:
    virtual bool IsEnabled() = 0;
    virtual int32_t GetSoundSet() = 0;
    virtual uint32_t GetPatternLength() = 0;
    virtual int32_t GetPatternBeat(uint32_t index) = 0;
    virtual HostTrackSource* GetTrack() = 0;  // may be null

protected:
    ~HostMetronomeSource() = default;
};

}  // namespace vspl

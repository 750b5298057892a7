// Keyframe lists of component parameters.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostParameterKeyframes : public HostObject {
public:
    virtual void SetEnableSplines(bool enable) = 0;
    // hold: true for a "hold" keyframe, false for "linear".
    virtual void AddKeyframe(float value, int64_t sampleOffset, bool hold, bool selected) = 0;

protected:
    ~HostParameterKeyframes() = default;
};

class HostParameterKeyframesSource : public HostObject {
public:
    virtual uint32_t GetKeyframeCount() = 0;
    virtual bool GetEnableSplines() = 0;
    virtual void GetKeyframe(uint32_t position, float* value, int64_t* sampleOffset, bool* hold,
                             bool* selected) = 0;

protected:
    ~HostParameterKeyframesSource() = default;
};

}  // namespace vspl

// Keyframe lists of component parameters, and edit parameters.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"

namespace vspl::sim {

struct Keyframe {
    float value = 0.0f;
    int64_t sampleOffset = 0;
    bool hold = false;  // false: linear
    bool selected = false;
};

// A parameter named by the slot that holds its component and its index.
struct EditParameter {
    uint32_t slotIndex = 0;
    uint32_t parameterIndex = 0;
};

class ParameterKeyframes final : public Object {
public:
    explicit ParameterKeyframes(Session& session);
    ~ParameterKeyframes();

    HostParameterKeyframes* ImportSide();
    HostParameterKeyframesSource* ExportSide();

    bool enableSplines = false;
    std::vector<Keyframe> keyframes;  // in the order added

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

// Keyframe lists of parameters, and the edit parameters of tracks and clips.
#pragma once

#include "format/writing.h"
#include "host/automation.h"

namespace vspl {

class ReaderContext;

void StartParameterKeyframes(ReaderContext& context, const AttributeMap& attributes);
void StartParameterKeyframe(ReaderContext& context, const AttributeMap& attributes);
void StartTrackEditParameter(ReaderContext& context, const AttributeMap& attributes);
void StartClipEditParameter(ReaderContext& context, const AttributeMap& attributes);

bool WriteKeyframes(const WriteContext& out, HostPtr<HostParameterKeyframesSource> keyframes);

// The edit parameters of an owner (track or clip source), skipping positions
// the host leaves without a slot index.
template <class Owner>
bool WriteEditParameters(const WriteContext& out, Owner& owner);
bool WriteEditParameter(const WriteContext& out, uint32_t slotIndex, uint32_t parameterIndex);

template <class Owner>
bool WriteEditParameters(const WriteContext& out, Owner& owner) {
    const uint32_t count = owner.GetEditParameterCount();
    for (uint32_t position = 0; position < count; ++position) {
        uint32_t slotIndex = 0xFFFFFFFF;
        uint32_t parameterIndex = 0;
        owner.GetEditParameter(position, &slotIndex, &parameterIndex);
        if (slotIndex == 0xFFFFFFFF) continue;
        if (!WriteEditParameter(out, slotIndex, parameterIndex)) return false;
    }
    return true;
}

}  // namespace vspl

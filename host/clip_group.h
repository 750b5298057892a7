// Groups of clips across tracks.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

// Describes a group as pairs of track id and clip id plus a name and a hue, added pair by pair on
// import and read by position on export.
class HostClipGroup : public HostObject {
public:
    virtual void AddItem(uint32_t trackId, uint32_t clipId) = 0;
    virtual void SetHue(double hue) = 0;
    virtual void SetName(const char16_t* name) = 0;

protected:
    ~HostClipGroup() = default;
};

class HostClipGroupSource : public HostObject {
public:
    virtual uint32_t GetItemCount() = 0;
    virtual void GetItem(uint32_t position, uint32_t* trackId, uint32_t* clipId) = 0;
    virtual HostString* GetName() = 0;  // never null
    virtual double GetHue() = 0;
    // HostClipGroup has no setter for this; on import the id goes to HostSession::CreateClipGroup.
    virtual uint32_t GetID() = 0;

protected:
    ~HostClipGroupSource() = default;
};

}  // namespace vspl

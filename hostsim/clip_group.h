// Groups of clips across tracks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"

namespace vspl::sim {

struct ClipGroupItem {
    uint32_t trackId = 0;
    uint32_t clipId = 0;
};

class ClipGroup final : public Object {
public:
    ClipGroup(Session& session, uint32_t id);
    ~ClipGroup();

    HostClipGroup* ImportSide();
    HostClipGroupSource* ExportSide();

    const uint32_t id;  // fixed when made: the session finds it by id
    std::vector<ClipGroupItem> items;  // in the order added
    double hue = 0.0;
    std::u16string name;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

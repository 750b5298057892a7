// A track's send list and its slots.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"
#include "hostsim/rack.h"

namespace vspl::sim {

class SendSlot final : public Object {
public:
    explicit SendSlot(Session& session);
    ~SendSlot();

    HostSendSlot* ImportSide();
    HostSendSlotSource* ExportSide();

    Component& EnsureSendComponent();
    Component& EnsurePanComponent();

    // Independent of the place in SendList::slots: a list may hold just a slot with index 2.
    uint32_t slotIndex = 0;
    int32_t outputId = 0;
    bool preFader = false;
    // Null until EnsureSendComponent() is called; panComponent likewise with EnsurePanComponent().
    std::unique_ptr<Component> sendComponent;
    std::unique_ptr<Component> panComponent;
    int32_t destComponentIndex = -1;  // negative: none

private:
    struct Sides;
    // Holds the objects behind ImportSide() and ExportSide(), so those pointers are valid only as
    // long as this slot.
    std::unique_ptr<Sides> sides_;
};

class SendList final : public Object {
public:
    explicit SendList(Session& session);
    ~SendList();

    HostSendList* ImportSide();
    HostSendListSource* ExportSide();

    SendSlot& AddSlot();

    std::vector<std::unique_ptr<SendSlot>> slots;  // in the order added

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

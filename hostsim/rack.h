// Components, effects racks and their slots.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/automation.h"
#include "hostsim/object.h"

namespace vspl::sim {

// What the setters of one parameter index left. The export side offers a
// parameter's value (GetParameterValue answers true) only when one was set.
struct Parameter {
    std::optional<float> value;
    std::u16string name;
    bool safeDuringWrite = false;
};

struct EditorRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

class Component final : public Object {
public:
    explicit Component(Session& session);
    ~Component();

    HostComponent* ImportSide();
    HostComponentSource* ExportSide();

    // The keyframe list of a parameter index, created when it has none.
    ParameterKeyframes& EnsureKeyframes(uint32_t index);

    std::u16string componentId;
    std::u16string name;
    // By index; GetParameterCount answers the highest index + 1.
    std::map<uint32_t, Parameter> parameters;
    std::map<uint32_t, std::unique_ptr<ParameterKeyframes>> keyframes;
    std::vector<uint8_t> presetChunk;
    bool editorVisible = false;
    EditorRect editorRect;
    bool powered = false;
    std::u16string componentGuid;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

// One entry of a slot's channel map: channel `index` takes `sourceIndex`.
struct ChannelRoute {
    int32_t index = 0;
    int32_t sourceIndex = 0;
};

class RackSlot final : public Object {
public:
    explicit RackSlot(Session& session);
    ~RackSlot();

    HostRackSlot* ImportSide();
    HostRackSlotSource* ExportSide();

    uint32_t slotIndex = 0;
    bool bypassed = false;
    Component component;  // every slot has one, so the export side never answers null
    std::vector<ChannelRoute> inputChannels;  // in the order added
    std::vector<ChannelRoute> outputChannels;
    uint32_t sideChainChannels = 0;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

class EffectsRack final : public Object {
public:
    explicit EffectsRack(Session& session);
    ~EffectsRack();

    HostEffectsRack* ImportSide();
    HostEffectsRackSource* ExportSide();

    Component& EnsureMix();
    Component& EnsureInput();
    Component& EnsureOutput();
    RackSlot& AddSlot();

    std::unique_ptr<Component> mix;
    std::unique_ptr<Component> input;
    std::unique_ptr<Component> output;
    bool preFader = false;
    std::vector<std::unique_ptr<RackSlot>> slots;  // in the order added

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

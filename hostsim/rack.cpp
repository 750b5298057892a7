/*
 * Stores components, rack slots and effects racks as import describes them, and plays them back to
 * export. Each object owns an import facet and an export facet over the same fields. Import calls
 * may create children, such as a rack's mix component, a new slot or a keyframe list, while export
 * calls only look up what exists. Calls that return a pointer can be refused with null, and on the
 * import side the refusal is checked before anything is created. Plain setters and getters record
 * the call and then go ahead.
 */
#include "hostsim/rack.h"

#include <cstring>

#include "host/rack.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class ComponentImport final : public Facet<HostComponent, Component> {
public:
    explicit ComponentImport(Component& owner) : Facet(owner, "HostComponent") {}

    void SetComponentID(const char16_t* id) override {
        Record("SetComponentID", id);
        owner_.componentId = TextOf(id);
    }
    void SetName(const char16_t* name) override {
        Record("SetName", name);
        owner_.name = TextOf(name);
    }
    // When KeepsIndex says no, the call is recorded but nothing is stored. Otherwise operator[]
    // creates the parameter if it is new, and that can raise the parameter count.
    void SetParameterValue(uint32_t index, float value) override {
        Record("SetParameterValue", index, value);
        if (KeepsIndex(index)) owner_.parameters[index].value = value;
    }
    // A name alone is enough to create the parameter: naming only index 5 makes the count 6, yet
    // GetParameterValue(5) answers false because no value was set.
    void SetParameterName(uint32_t index, const char16_t* name) override {
        Record("SetParameterName", index, name);
        if (KeepsIndex(index)) owner_.parameters[index].name = TextOf(name);
    }
    // Keyframe lists live in a map of their own, so asking for one does not add a parameter or
    // change GetParameterCount.
    HostParameterKeyframes* GetParameterKeyframes(uint32_t index) override {
        if (RecordIsRefused("GetParameterKeyframes", index) || !KeepsIndex(index)) return nullptr;
        return owner_.EnsureKeyframes(index).ImportSide();
    }
    // Replaces the whole chunk. Null data clears it whatever the size, because both ends of the
    // range are then the same null pointer.
    void SetPresetChunk(const uint8_t* data, uint32_t size) override {
        Record("SetPresetChunk", journal::Bytes{data, size}, size);
        owner_.presetChunk.assign(data, data ? data + size : data);
    }
    void SetEditorVisible(bool visible) override {
        Record("SetEditorVisible", visible);
        owner_.editorVisible = visible;
    }
    void SetEditorRect(int32_t left, int32_t top, int32_t width, int32_t height) override {
        Record("SetEditorRect", left, top, width, height);
        owner_.editorRect = {left, top, width, height};
    }
    void SetPowered(bool powered) override {
        Record("SetPowered", powered);
        owner_.powered = powered;
    }
    // Storing false also creates the parameter, so it counts towards GetParameterCount.
    void SetParameterSafeDuringWrite(uint32_t index, bool safe) override {
        Record("SetParameterSafeDuringWrite", index, safe);
        if (KeepsIndex(index)) owner_.parameters[index].safeDuringWrite = safe;
    }
    void SetComponentGuid(const char16_t* guid) override {
        Record("SetComponentGuid", guid);
        owner_.componentGuid = TextOf(guid);
    }
};

class ComponentExport final : public Facet<HostComponentSource, Component> {
public:
    explicit ComponentExport(Component& owner) : Facet(owner, "HostComponentSource") {}

    HostString* GetComponentID() override {
        if (RecordIsRefused("GetComponentID")) return nullptr;
        return Text(owner_.componentId);
    }
    HostString* GetName() override {
        if (RecordIsRefused("GetName")) return nullptr;
        return Text(owner_.name);
    }
    // The map is sorted, so its last key is the highest index; the empty check is needed because
    // there is then no last entry to read. With only indexes 0 and 7 set the answer is 8, not 2,
    // and the exporter also visits the gaps.
    uint32_t GetParameterCount() override {
        Record("GetParameterCount");
        return owner_.parameters.empty() ? 0 : CountThrough(owner_.parameters.rbegin()->first);
    }
    // False, leaving *value as it is, for an index whose value was never set.
    bool GetParameterValue(uint32_t index, float* value) override {
        Record("GetParameterValue", index);
        // Uses find rather than operator[], which would add the index to the map and let a mere
        // read raise the parameter count.
        const auto found = owner_.parameters.find(index);
        // Two cases answer false: an index that was never touched, and one that was given only a
        // name or a safe flag.
        if (found == owner_.parameters.end() || !found->second.value) return false;
        Put(value, *found->second.value);
        return true;
    }
    // An index in a gap gets empty text, not the null of a refusal, so an exporter walking up to
    // the count has a name to read for every index.
    HostString* GetParameterName(uint32_t index) override {
        if (RecordIsRefused("GetParameterName", index)) return nullptr;
        const auto found = owner_.parameters.find(index);
        return Text(found == owner_.parameters.end() ? std::u16string() : found->second.name);
    }
    // Null means either refused or no keyframe list for this index; unlike the import call of the
    // same name, it creates none.
    HostParameterKeyframesSource* GetParameterKeyframes(uint32_t index) override {
        if (RecordIsRefused("GetParameterKeyframes", index)) return nullptr;
        const auto found = owner_.keyframes.find(index);
        return found == owner_.keyframes.end() ? nullptr : found->second->ExportSide();
    }
    uint32_t GetPresetChunkSize() override {
        Record("GetPresetChunkSize");
        return static_cast<uint32_t>(owner_.presetChunk.size());
    }
    // No size is passed, so the buffer must have room for the number of bytes GetPresetChunkSize
    // answers. An empty chunk succeeds even with a null buffer, since there is nothing to copy;
    // false means there were bytes but nowhere to put them.
    bool GetPresetChunk(uint8_t* buffer) override {
        Record("GetPresetChunk");
        if (owner_.presetChunk.empty()) return true;
        if (!buffer) return false;
        std::memcpy(buffer, owner_.presetChunk.data(), owner_.presetChunk.size());
        return true;
    }
    bool IsEditorVisible() override {
        Record("IsEditorVisible");
        return owner_.editorVisible;
    }
    void GetEditorRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) override {
        Record("GetEditorRect");
        Put(left, owner_.editorRect.left);
        Put(top, owner_.editorRect.top);
        Put(width, owner_.editorRect.width);
        Put(height, owner_.editorRect.height);
    }
    bool IsPowered() override {
        Record("IsPowered");
        return owner_.powered;
    }
    // An unknown index answers false, the same as a parameter whose flag was never set.
    bool IsParameterSafeDuringWrite(uint32_t index) override {
        Record("IsParameterSafeDuringWrite", index);
        const auto found = owner_.parameters.find(index);
        return found != owner_.parameters.end() && found->second.safeDuringWrite;
    }
    HostString* GetComponentGuid() override {
        if (RecordIsRefused("GetComponentGuid")) return nullptr;
        return Text(owner_.componentGuid);
    }
};

class RackSlotImport final : public Facet<HostRackSlot, RackSlot> {
public:
    explicit RackSlotImport(RackSlot& owner) : Facet(owner, "HostRackSlot") {}

    void SetSlotIndex(uint32_t index) override {
        Record("SetSlotIndex", index);
        owner_.slotIndex = index;
    }
    void SetBypassed(bool bypassed) override {
        Record("SetBypassed", bypassed);
        owner_.bypassed = bypassed;
    }
    // The component is part of the slot itself, so nothing has to be created and null here means
    // only a refusal.
    HostComponent* GetComponent() override {
        if (RecordIsRefused("GetComponent")) return nullptr;
        return owner_.component.ImportSide();
    }
    // Routes are appended without a check for duplicates: adding (0, 2) and then (0, 3) keeps
    // both, and the input channel count becomes 2.
    void AddInputChannel(int32_t index, int32_t sourceIndex) override {
        Record("AddInputChannel", index, sourceIndex);
        owner_.inputChannels.push_back({index, sourceIndex});
    }
    void AddOutputChannel(int32_t index, int32_t sourceIndex) override {
        Record("AddOutputChannel", index, sourceIndex);
        owner_.outputChannels.push_back({index, sourceIndex});
    }
    void SetSideChainChannels(uint32_t channels) override {
        Record("SetSideChainChannels", channels);
        owner_.sideChainChannels = channels;
    }
};

class RackSlotExport final : public Facet<HostRackSlotSource, RackSlot> {
public:
    explicit RackSlotExport(RackSlot& owner) : Facet(owner, "HostRackSlotSource") {}

    bool IsBypassed() override {
        Record("IsBypassed");
        return owner_.bypassed;
    }
    HostComponentSource* GetComponent() override {
        if (RecordIsRefused("GetComponent")) return nullptr;
        return owner_.component.ExportSide();
    }
    uint32_t GetInputChannelCount() override {
        Record("GetInputChannelCount");
        return static_cast<uint32_t>(owner_.inputChannels.size());
    }
    // The position counts routes in the order added and is not the channel index. If the first
    // route added was (4, 1), position 0 gives index 4 and sourceIndex 1.
    void GetInputChannel(uint32_t position, int32_t* index, int32_t* sourceIndex) override {
        Record("GetInputChannel", position);
        PutRoute(owner_.inputChannels, position, index, sourceIndex);
    }
    uint32_t GetOutputChannelCount() override {
        Record("GetOutputChannelCount");
        return static_cast<uint32_t>(owner_.outputChannels.size());
    }
    void GetOutputChannel(uint32_t position, int32_t* index, int32_t* sourceIndex) override {
        Record("GetOutputChannel", position);
        PutRoute(owner_.outputChannels, position, index, sourceIndex);
    }
    uint32_t GetSideChainChannels() override {
        Record("GetSideChainChannels");
        return owner_.sideChainChannels;
    }

private:
    // Past the end the out-values stay as they are.
    static void PutRoute(const std::vector<ChannelRoute>& routes, uint32_t position, int32_t* index,
                         int32_t* sourceIndex) {
        // The caller gets no sign that the position was out of range, so it has to stay below the
        // matching channel count.
        if (position >= routes.size()) return;
        Put(index, routes[position].index);
        Put(sourceIndex, routes[position].sourceIndex);
    }
};

class EffectsRackImport final : public Facet<HostEffectsRack, EffectsRack> {
public:
    explicit EffectsRackImport(EffectsRack& owner) : Facet(owner, "HostEffectsRack") {}

    // The first call creates the mix component and later calls return the same one. Merely asking
    // for it is enough for export to find it, even if nothing is set on it.
    HostComponent* GetMixComponent() override {
        if (RecordIsRefused("GetMixComponent")) return nullptr;
        return owner_.EnsureMix().ImportSide();
    }
    HostComponent* GetInputComponent() override {
        if (RecordIsRefused("GetInputComponent")) return nullptr;
        return owner_.EnsureInput().ImportSide();
    }
    HostComponent* GetOutputComponent() override {
        if (RecordIsRefused("GetOutputComponent")) return nullptr;
        return owner_.EnsureOutput().ImportSide();
    }
    void SetPreFader(bool preFader) override {
        Record("SetPreFader", preFader);
        owner_.preFader = preFader;
    }
    // Every accepted call adds another slot, whose slotIndex stays 0 until SetSlotIndex is called
    // on it.
    HostRackSlot* AddSlot() override {
        if (RecordIsRefused("AddSlot")) return nullptr;
        return owner_.AddSlot().ImportSide();
    }
};

class EffectsRackExport final : public Facet<HostEffectsRackSource, EffectsRack> {
public:
    explicit EffectsRackExport(EffectsRack& owner) : Facet(owner, "HostEffectsRackSource") {}

    // Hands over the mix member as it stands and does not call EnsureMix, so an export leaves the
    // rack unchanged.
    HostComponentSource* GetMixComponent() override {
        if (RecordIsRefused("GetMixComponent")) return nullptr;
        return ExportSideOf(owner_.mix);
    }
    HostComponentSource* GetInputComponent() override {
        if (RecordIsRefused("GetInputComponent")) return nullptr;
        return ExportSideOf(owner_.input);
    }
    HostComponentSource* GetOutputComponent() override {
        if (RecordIsRefused("GetOutputComponent")) return nullptr;
        return ExportSideOf(owner_.output);
    }
    bool IsPreFader() override {
        Record("IsPreFader");
        return owner_.preFader;
    }
    uint32_t GetSlotCount() override {
        Record("GetSlotCount");
        return static_cast<uint32_t>(owner_.slots.size());
    }
    // Position is the order of adding, while slotIndex is just a stored number that neither sorts
    // nor finds slots. Slots added with slotIndex 5 and then 2 answer 5 at position 0 and 2 at
    // position 1. Past the end the answer is 0, which a real slot may also have.
    uint32_t GetSlotIndex(uint32_t position) override {
        Record("GetSlotIndex", position);
        return position < owner_.slots.size() ? owner_.slots[position]->slotIndex : 0;
    }
    // Takes a position below GetSlotCount, not the number GetSlotIndex answers.
    HostRackSlotSource* GetSlot(uint32_t position) override {
        if (RecordIsRefused("GetSlot", position) || position >= owner_.slots.size()) return nullptr;
        return owner_.slots[position]->ExportSide();
    }
};

}  // namespace

// The three Sides structs are completed here, after the facets they hold, so the header needs only
// their names. The constructors and destructors below depend on that, as they create and delete a
// Sides.
struct Component::Sides : FacetPair<ComponentImport, ComponentExport> {
    using FacetPair::FacetPair;
};
struct RackSlot::Sides : FacetPair<RackSlotImport, RackSlotExport> {
    using FacetPair::FacetPair;
};
struct EffectsRack::Sides : FacetPair<EffectsRackImport, EffectsRackExport> {
    using FacetPair::FacetPair;
};

Component::Component(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
Component::~Component() = default;
HostComponent* Component::ImportSide() { return &sides_->importSide; }
HostComponentSource* Component::ExportSide() { return &sides_->exportSide; }

// operator[] adds an empty pointer for a new index and Ensure fills it. The export side calls
// through the stored pointer without a null check, so an entry in this map must not be left empty.
ParameterKeyframes& Component::EnsureKeyframes(uint32_t index) {
    return Ensure(keyframes[index], session());
}

// The embedded component gets the same session as its slot, so both use one journal. sides_ is
// declared last and is therefore built after the fields its facets reach.
RackSlot::RackSlot(Session& session) : Object(session), component(session), sides_(std::make_unique<Sides>(*this)) {}
RackSlot::~RackSlot() = default;
HostRackSlot* RackSlot::ImportSide() { return &sides_->importSide; }
HostRackSlotSource* RackSlot::ExportSide() { return &sides_->exportSide; }

EffectsRack::EffectsRack(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
EffectsRack::~EffectsRack() = default;
HostEffectsRack* EffectsRack::ImportSide() { return &sides_->importSide; }
HostEffectsRackSource* EffectsRack::ExportSide() { return &sides_->exportSide; }

Component& EffectsRack::EnsureMix() { return Ensure(mix, session()); }
Component& EffectsRack::EnsureInput() { return Ensure(input, session()); }
Component& EffectsRack::EnsureOutput() { return Ensure(output, session()); }
// Slots are held by pointer so that their addresses stay put when the vector grows; otherwise
// interface pointers from earlier AddSlot calls would dangle.
RackSlot& EffectsRack::AddSlot() { return *slots.emplace_back(std::make_unique<RackSlot>(session())); }

}  // namespace vspl::sim

/*
 * Gives a track's sends their two host interfaces: an import side, through which a reader fills
 * SendSlot and SendList, and an export side, through which a writer reads them back. Both sides of
 * an object work directly on its public fields, so an export sees at once what an import has set.
 * Plain values are noted with Record(); calls that hand out an object ask RecordIsRefused() first
 * and return null when refused.
 */
#include "hostsim/sends.h"

#include "host/sends.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class SendSlotImport final : public Facet<HostSendSlot, SendSlot> {
public:
    explicit SendSlotImport(SendSlot& owner) : Facet(owner, "HostSendSlot") {}

    void SetSlotIndex(uint32_t index) override {
        Record("SetSlotIndex", index);
        owner_.slotIndex = index;
    }
    void SetOutputID(int32_t outputId) override {
        Record("SetOutputID", outputId);
        owner_.outputId = outputId;
    }
    void SetPreFader(bool preFader) override {
        Record("SetPreFader", preFader);
        owner_.preFader = preFader;
    }
    // Asking is what creates the component, so a slot whose reader never asks is left without one.
    // The refusal comes first, so that a refused call creates nothing.
    HostComponent* GetSendComponent() override {
        if (RecordIsRefused("GetSendComponent")) return nullptr;
        return owner_.EnsureSendComponent().ImportSide();
    }
    HostComponent* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return owner_.EnsurePanComponent().ImportSide();
    }
    void SetDestComponentIndex(int32_t index) override {
        Record("SetDestComponentIndex", index);
        owner_.destComponentIndex = index;
    }
};

class SendSlotExport final : public Facet<HostSendSlotSource, SendSlot> {
public:
    explicit SendSlotExport(SendSlot& owner) : Facet(owner, "HostSendSlotSource") {}

    uint32_t GetSlotIndex() override {
        Record("GetSlotIndex");
        return owner_.slotIndex;
    }
    int32_t GetOutputID() override {
        Record("GetOutputID");
        return owner_.outputId;
    }
    bool IsPreFader() override {
        Record("IsPreFader");
        return owner_.preFader;
    }
    // Passes on the pointer as it stands and does not call EnsureSendComponent(), so that
    // exporting a slot does not add a component to it.
    HostComponentSource* GetSendComponent() override {
        if (RecordIsRefused("GetSendComponent")) return nullptr;
        return ExportSideOf(owner_.sendComponent);
    }
    HostComponentSource* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return ExportSideOf(owner_.panComponent);
    }
    int32_t GetDestComponentIndex() override {
        Record("GetDestComponentIndex");
        return owner_.destComponentIndex;
    }
};

class SendListImport final : public Facet<HostSendList, SendList> {
public:
    explicit SendListImport(SendList& owner) : Facet(owner, "HostSendList") {}

    // Each call adds a new slot; the slot's number arrives later through SetSlotIndex() and is not
    // compared with those already in the list.
    HostSendSlot* AddSlot() override {
        if (RecordIsRefused("AddSlot")) return nullptr;
        return owner_.AddSlot().ImportSide();
    }
};

class SendListExport final : public Facet<HostSendListSource, SendList> {
public:
    explicit SendListExport(SendList& owner) : Facet(owner, "HostSendListSource") {}

    uint32_t GetSlotCount() override {
        Record("GetSlotCount");
        return static_cast<uint32_t>(owner_.slots.size());
    }
    HostSendSlotSource* GetSlot(uint32_t position) override {
        // `position` counts from 0 in the order added and is not the slot's own index. The call is
        // recorded before the range test, so one past the end is noted too and then gives null.
        if (RecordIsRefused("GetSlot", position) || position >= owner_.slots.size()) return nullptr;
        return owner_.slots[position]->ExportSide();
    }
};

}  // namespace

// Defined here so that sends.h need not know the import and export classes.
struct SendSlot::Sides : FacetPair<SendSlotImport, SendSlotExport> {
    using FacetPair::FacetPair;
};
struct SendList::Sides : FacetPair<SendListImport, SendListExport> {
    using FacetPair::FacetPair;
};

SendSlot::SendSlot(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
// Must be in this file, below Sides: destroying the unique_ptr needs the complete type.
SendSlot::~SendSlot() = default;
HostSendSlot* SendSlot::ImportSide() { return &sides_->importSide; }
HostSendSlotSource* SendSlot::ExportSide() { return &sides_->exportSide; }
Component& SendSlot::EnsureSendComponent() { return Ensure(sendComponent, session()); }
Component& SendSlot::EnsurePanComponent() { return Ensure(panComponent, session()); }

SendList::SendList(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
SendList::~SendList() = default;
HostSendList* SendList::ImportSide() { return &sides_->importSide; }
HostSendListSource* SendList::ExportSide() { return &sides_->exportSide; }
// The vector may move its pointers as it grows, but the slots stay put, so references and host
// pointers handed out earlier remain valid.
SendSlot& SendList::AddSlot() { return *slots.emplace_back(std::make_unique<SendSlot>(session())); }

}  // namespace vspl::sim

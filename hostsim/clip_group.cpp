/*
 * Holds a named, coloured group of clips, each listed as a pair of track id and clip id. The
 * import facet appends pairs and sets name and hue, and the export facet reads the same fields
 * back by position. Calls are recorded before they act, and GetName answers null if refused.
 */
#include "hostsim/clip_group.h"

#include "host/clip_group.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class ClipGroupImport final : public Facet<HostClipGroup, ClipGroup> {
public:
    explicit ClipGroupImport(ClipGroup& owner) : Facet(owner, "HostClipGroup") {}

    void AddItem(uint32_t trackId, uint32_t clipId) override {
        Record("AddItem", trackId, clipId);
        // The pair is not checked against existing tracks or clips, nor for duplicates: adding
        // track 2, clip 7 twice makes GetItemCount answer 2.
        owner_.items.push_back({trackId, clipId});
    }
    void SetHue(double hue) override {
        Record("SetHue", hue);
        owner_.hue = hue;
    }
    void SetName(const char16_t* name) override {
        Record("SetName", name);
        owner_.name = TextOf(name);
    }
};

class ClipGroupExport final : public Facet<HostClipGroupSource, ClipGroup> {
public:
    explicit ClipGroupExport(ClipGroup& owner) : Facet(owner, "HostClipGroupSource") {}

    uint32_t GetItemCount() override {
        Record("GetItemCount");
        return static_cast<uint32_t>(owner_.items.size());
    }
    // Past the end the out-values stay as they are.
    void GetItem(uint32_t position, uint32_t* trackId, uint32_t* clipId) override {
        Record("GetItem", position);
        // Tested before either Put, so both ids are written or neither is.
        if (position >= owner_.items.size()) return;
        Put(trackId, owner_.items[position].trackId);
        Put(clipId, owner_.items[position].clipId);
    }
    HostString* GetName() override {
        if (RecordIsRefused("GetName")) return nullptr;
        return Text(owner_.name);
    }
    double GetHue() override {
        Record("GetHue");
        return owner_.hue;
    }
    uint32_t GetID() override {
        Record("GetID");
        return owner_.id;
    }
};

}  // namespace

struct ClipGroup::Sides : FacetPair<ClipGroupImport, ClipGroupExport> {
    using FacetPair::FacetPair;
};

// The id is fixed here, as the import facet has no setter for it.
ClipGroup::ClipGroup(Session& session, uint32_t id) : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
ClipGroup::~ClipGroup() = default;
HostClipGroup* ClipGroup::ImportSide() { return &sides_->importSide; }
HostClipGroupSource* ClipGroup::ExportSide() { return &sides_->exportSide; }

}  // namespace vspl::sim

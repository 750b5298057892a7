/*
 * Stores the keyframes of one parameter and offers them through two facets on the same object, one
 * that adds and one that reads. Each call is recorded first and then works directly on the owner's
 * public fields, so a keyframe added on the import side is at once visible on the export side. The
 * facets live in Sides, which the owner builds last and holds for its whole life.
 */
#include "hostsim/automation.h"

#include "host/automation.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class KeyframesImport final : public Facet<HostParameterKeyframes, ParameterKeyframes> {
public:
    explicit KeyframesImport(ParameterKeyframes& owner) : Facet(owner, "HostParameterKeyframes") {}

    void SetEnableSplines(bool enable) override {
        Record("SetEnableSplines", enable);
        owner_.enableSplines = enable;
    }
    void AddKeyframe(float value, int64_t sampleOffset, bool hold, bool selected) override {
        Record("AddKeyframe", value, sampleOffset, hold, selected);
        // Appended as given, without sorting or merging by offset: adding offsets 480, 0 and 480
        // gives three keyframes, read back in that order.
        owner_.keyframes.push_back({value, sampleOffset, hold, selected});
    }
};

class KeyframesExport final : public Facet<HostParameterKeyframesSource, ParameterKeyframes> {
public:
    explicit KeyframesExport(ParameterKeyframes& owner) : Facet(owner, "HostParameterKeyframesSource") {}

    uint32_t GetKeyframeCount() override {
        Record("GetKeyframeCount");
        return static_cast<uint32_t>(owner_.keyframes.size());
    }
    bool GetEnableSplines() override {
        Record("GetEnableSplines");
        return owner_.enableSplines;
    }
    // Past the end the out-values stay as they are.
    void GetKeyframe(uint32_t position, float* value, int64_t* sampleOffset, bool* hold, bool* selected) override {
        Record("GetKeyframe", position);
        // Returning before the first Put leaves all four out-values alone together, so a caller
        // cannot get a half-filled keyframe.
        if (position >= owner_.keyframes.size()) return;
        const Keyframe& keyframe = owner_.keyframes[position];
        Put(value, keyframe.value);
        Put(sampleOffset, keyframe.sampleOffset);
        Put(hold, keyframe.hold);
        Put(selected, keyframe.selected);
    }
};

}  // namespace

struct ParameterKeyframes::Sides : FacetPair<KeyframesImport, KeyframesExport> {
    using FacetPair::FacetPair;
};

// Sides is given *this and is the last member declared, so the keyframe list already exists when
// the facets are bound to it.
ParameterKeyframes::ParameterKeyframes(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
ParameterKeyframes::~ParameterKeyframes() = default;

HostParameterKeyframes* ParameterKeyframes::ImportSide() { return &sides_->importSide; }
HostParameterKeyframesSource* ParameterKeyframes::ExportSide() { return &sides_->exportSide; }

}  // namespace vspl::sim

/*
 * Keeps an audio clip, its fades, stretch settings and properties as plain fields, and shows each
 * object through an import facet that writes and an export facet that reads. Both facets work on
 * the same owner, so a value stored through one is what the other answers. Calls are recorded
 * before they act, and those that return pointers answer null when RecordIsRefused says so. Asking
 * the import side of a clip for a part goes through an Ensure method, which yields a part to fill;
 * the export side just hands on the part's current holder.
 */
#include "hostsim/clip.h"

#include "host/clip.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

// Each setter touches one field, so the calls can come in any order. Start and end are not
// compared with each other here.
class FadeImport final : public Facet<HostFade, Fade> {
public:
    explicit FadeImport(Fade& owner) : Facet(owner, "HostFade") {}

    void SetStartPoint(int64_t position) override {
        Record("SetStartPoint", position);
        owner_.startPoint = position;
    }
    void SetEndPoint(int64_t position) override {
        Record("SetEndPoint", position);
        owner_.endPoint = position;
    }
    // The number is stored without a range check, so a type of 7 would come back from GetType as
    // 7.
    void SetType(uint32_t type) override {
        Record("SetType", type);
        owner_.type = type;
    }
    void SetShape(int32_t shape) override {
        Record("SetShape", shape);
        owner_.shape = shape;
    }
    void SetCrossFadeLinkType(uint32_t linkType) override {
        Record("SetCrossFadeLinkType", linkType);
        owner_.crossFadeLinkType = linkType;
    }
};

// Answers from the fade's current fields. A fade that was fetched but not filled in reads as 0
// throughout, which for the type is the same answer as log.
class FadeExport final : public Facet<HostFadeSource, Fade> {
public:
    explicit FadeExport(Fade& owner) : Facet(owner, "HostFadeSource") {}

    int64_t GetStartPoint() override {
        Record("GetStartPoint");
        return owner_.startPoint;
    }
    int64_t GetEndPoint() override {
        Record("GetEndPoint");
        return owner_.endPoint;
    }
    uint32_t GetType() override {
        Record("GetType");
        return owner_.type;
    }
    int32_t GetShape() override {
        Record("GetShape");
        return owner_.shape;
    }
    uint32_t GetCrossFadeLinkType() override {
        Record("GetCrossFadeLinkType");
        return owner_.crossFadeLinkType;
    }
};

// The settings are stored independently: changing the mode or type does not reset or adjust the
// ratio, quality or any other field.
class StretchImport final : public Facet<HostClipStretch, ClipStretch> {
public:
    explicit StretchImport(ClipStretch& owner) : Facet(owner, "HostClipStretch") {}

    void SetMode(uint32_t mode) override {
        Record("SetMode", mode);
        owner_.mode = mode;
    }
    void SetType(uint32_t type) override {
        Record("SetType", type);
        owner_.type = type;
    }
    // The field starts at 0.0, so a stretch whose ratio was not set reads back 0.0 and not a
    // neutral 1.0.
    void SetRatio(double ratio) override {
        Record("SetRatio", ratio);
        owner_.ratio = ratio;
    }
    void SetPitchAdjustment(double adjustment) override {
        Record("SetPitchAdjustment", adjustment);
        owner_.pitchAdjustment = adjustment;
    }
    void SetQuality(uint32_t quality) override {
        Record("SetQuality", quality);
        owner_.quality = quality;
    }
    void SetTransientSensitivity(int32_t sensitivity) override {
        Record("SetTransientSensitivity", sensitivity);
        owner_.transientSensitivity = sensitivity;
    }
    void SetAdaptiveWindowSize(int32_t size) override {
        Record("SetAdaptiveWindowSize", size);
        owner_.adaptiveWindowSize = size;
    }
    void SetPreserveFormants(bool preserve) override {
        Record("SetPreserveFormants", preserve);
        owner_.preserveFormants = preserve;
    }
};

class StretchExport final : public Facet<HostClipStretchSource, ClipStretch> {
public:
    explicit StretchExport(ClipStretch& owner) : Facet(owner, "HostClipStretchSource") {}

    uint32_t GetMode() override {
        Record("GetMode");
        return owner_.mode;
    }
    uint32_t GetType() override {
        Record("GetType");
        return owner_.type;
    }
    double GetRatio() override {
        Record("GetRatio");
        return owner_.ratio;
    }
    double GetPitchAdjustment() override {
        Record("GetPitchAdjustment");
        return owner_.pitchAdjustment;
    }
    uint32_t GetQuality() override {
        Record("GetQuality");
        return owner_.quality;
    }
    int32_t GetTransientSensitivity() override {
        Record("GetTransientSensitivity");
        return owner_.transientSensitivity;
    }
    int32_t GetAdaptiveWindowSize() override {
        Record("GetAdaptiveWindowSize");
        return owner_.adaptiveWindowSize;
    }
    bool GetPreserveFormants() override {
        Record("GetPreserveFormants");
        return owner_.preserveFormants;
    }
};

class ClipPropertiesImport final : public Facet<HostClipProperties, ClipProperties> {
public:
    explicit ClipPropertiesImport(ClipProperties& owner) : Facet(owner, "HostClipProperties") {}

    void SetText(const char16_t* text) override {
        Record("SetText", text);
        // The text is held in the owner's own string, so the caller's buffer need not outlive the
        // call.
        owner_.text = TextOf(text);
    }
};

class ClipPropertiesExport final : public Facet<HostClipPropertiesSource, ClipProperties> {
public:
    explicit ClipPropertiesExport(ClipProperties& owner) : Facet(owner, "HostClipPropertiesSource") {}

    HostString* GetText() override {
        // The refusal test comes before Text, so a refused call returns without asking for a
        // string object.
        if (RecordIsRefused("GetText")) return nullptr;
        return Text(owner_.text);
    }
    // Worked out from the text on each call, so there is no flag to keep in step with SetText.
    // Unlike GetText it has no refusal path and answers even when that call was refused.
    bool IsEmpty() override {
        Record("IsEmpty");
        return owner_.text.empty();
    }
};

// Has no setter for the clip's id, which comes from the constructor. Most calls overwrite one
// field; AddTake and AddEditParameter append, so repeating them adds further entries.
class ClipImport final : public Facet<HostClip, Clip> {
public:
    explicit ClipImport(Clip& owner) : Facet(owner, "HostClip") {}

    void SetFileID(int32_t fileId) override {
        Record("SetFileID", fileId);
        owner_.fileId = fileId;
    }
    void SetSourceInPoint(int64_t position) override {
        Record("SetSourceInPoint", position);
        owner_.sourceInPoint = position;
    }
    void SetSourceDuration(int64_t duration) override {
        Record("SetSourceDuration", duration);
        owner_.sourceDuration = duration;
    }
    void SetStartPoint(int64_t position) override {
        Record("SetStartPoint", position);
        owner_.startPoint = position;
    }
    void SetHue(double hue) override {
        Record("SetHue", hue);
        owner_.hue = hue;
    }
    void SetLooped(bool looped) override {
        Record("SetLooped", looped);
        owner_.looped = looped;
    }
    void SetName(const char16_t* name) override {
        Record("SetName", name);
        owner_.name = TextOf(name);
    }
    void SetOffline(bool offline) override {
        Record("SetOffline", offline);
        owner_.offline = offline;
    }
    void SetSelected(bool selected) override {
        Record("SetSelected", selected);
        owner_.selected = selected;
    }
    void SetZOrder(int32_t zOrder) override {
        Record("SetZOrder", zOrder);
        owner_.zOrder = zOrder;
    }
    void SetChannelSource(uint32_t index, int32_t sourceIndex) override {
        Record("SetChannelSource", index, sourceIndex);
        // The call is already recorded at this point, so it shows up in the record even when
        // KeepsIndex turns the index down and nothing is stored. Setting a channel again replaces
        // its earlier source.
        if (KeepsIndex(index)) owner_.channelSources[index] = sourceIndex;
    }
    void SetLockedInTime(bool locked) override {
        Record("SetLockedInTime", locked);
        owner_.lockedInTime = locked;
    }
    HostFade* GetFadeIn() override {
        // Must stay ahead of EnsureFadeIn: a refused call then leaves the clip's fadeIn holder as
        // it was, and the export side does not find a fade that the caller was denied.
        if (RecordIsRefused("GetFadeIn")) return nullptr;
        // The pointer leads into the Fade that the clip owns, so it is good only as long as that
        // Fade exists. The other part getters below follow the same pattern.
        return owner_.EnsureFadeIn().ImportSide();
    }
    HostFade* GetFadeOut() override {
        if (RecordIsRefused("GetFadeOut")) return nullptr;
        return owner_.EnsureFadeOut().ImportSide();
    }
    HostClipStretch* GetStretch() override {
        if (RecordIsRefused("GetStretch")) return nullptr;
        return owner_.EnsureStretch().ImportSide();
    }
    void SetAutoCrossfade(bool automatic) override {
        Record("SetAutoCrossfade", automatic);
        owner_.autoCrossfade = automatic;
    }
    // Just the id is stored, with no lookup, so the clip it refers to need not exist yet when this
    // is called.
    void SetCrossFadeHeadClipID(int32_t clipId) override {
        Record("SetCrossFadeHeadClipID", clipId);
        owner_.crossFadeHeadClipId = clipId;
    }
    void SetCrossFadeTailClipID(int32_t clipId) override {
        Record("SetCrossFadeTailClipID", clipId);
        owner_.crossFadeTailClipId = clipId;
    }
    void AddTake(int64_t sourceInPoint) override {
        Record("AddTake", sourceInPoint);
        // Takes keep the order of the calls and are neither sorted nor checked for duplicates. The
        // first one added is index 0 for GetTakeSourceInPoint.
        owner_.takes.push_back(sourceInPoint);
    }
    void AddEditParameter(uint32_t slotIndex, uint32_t parameterIndex) override {
        Record("AddEditParameter", slotIndex, parameterIndex);
        owner_.editParameters.push_back({slotIndex, parameterIndex});
    }
    HostEffectsRack* GetEffectsRack() override {
        if (RecordIsRefused("GetEffectsRack")) return nullptr;
        return owner_.EnsureEffectsRack().ImportSide();
    }
    // Gain, mute and pan are all of type Component but sit in separate holders, so filling one
    // does not affect the others.
    HostComponent* GetGainComponent() override {
        if (RecordIsRefused("GetGainComponent")) return nullptr;
        return owner_.EnsureGain().ImportSide();
    }
    HostComponent* GetMuteComponent() override {
        if (RecordIsRefused("GetMuteComponent")) return nullptr;
        return owner_.EnsureMute().ImportSide();
    }
    HostComponent* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return owner_.EnsurePan().ImportSide();
    }
    HostClipProperties* GetProperties() override {
        if (RecordIsRefused("GetProperties")) return nullptr;
        return owner_.EnsureProperties().ImportSide();
    }
};

class ClipExport final : public Facet<HostClipSource, Clip> {
public:
    explicit ClipExport(Clip& owner) : Facet(owner, "HostClipSource") {}

    uint32_t GetID() override {
        Record("GetID");
        // The id is stored signed and answered unsigned. Ids from 0 up are unchanged, while -1
        // would read as 4294967295. GetFileID converts in the same way.
        return static_cast<uint32_t>(owner_.id);
    }
    uint32_t GetFileID() override {
        Record("GetFileID");
        return static_cast<uint32_t>(owner_.fileId);
    }
    int64_t GetSourceInPoint() override {
        Record("GetSourceInPoint");
        return owner_.sourceInPoint;
    }
    int64_t GetSourceDuration() override {
        Record("GetSourceDuration");
        return owner_.sourceDuration;
    }
    int64_t GetStartPoint() override {
        Record("GetStartPoint");
        return owner_.startPoint;
    }
    double GetHue() override {
        Record("GetHue");
        return owner_.hue;
    }
    bool IsLooped() override {
        Record("IsLooped");
        return owner_.looped;
    }
    HostString* GetName() override {
        if (RecordIsRefused("GetName")) return nullptr;
        return Text(owner_.name);
    }
    bool IsOffline() override {
        Record("IsOffline");
        return owner_.offline;
    }
    bool IsSelected() override {
        Record("IsSelected");
        return owner_.selected;
    }
    int32_t GetZOrder() override {
        Record("GetZOrder");
        return owner_.zOrder;
    }
    uint32_t GetChannelCount() override {
        Record("GetChannelCount");
        // The map is sorted by channel, so its last key is the highest channel set. With only
        // channels 0 and 3 set the count is 4, not 2. The empty test is needed because an empty
        // map has no last entry to read.
        return owner_.channelSources.empty() ? 0 : CountThrough(owner_.channelSources.rbegin()->first);
    }
    int32_t GetChannelSource(uint32_t index) override {
        Record("GetChannelSource", index);
        // Uses find because operator[] would insert a missing channel. Merely asking for channel 9
        // would then store an entry and raise GetChannelCount to 10.
        const auto found = owner_.channelSources.find(index);
        // A channel that was explicitly set to -1 gives the same answer as one with no entry.
        return found == owner_.channelSources.end() ? -1 : found->second;
    }
    bool IsLockedInTime() override {
        Record("IsLockedInTime");
        return owner_.lockedInTime;
    }
    HostFadeSource* GetFadeIn() override {
        if (RecordIsRefused("GetFadeIn")) return nullptr;
        // Passes the holder itself and not a Fade, since fadeIn is null until the import side or
        // other code has filled it. Going through EnsureFadeIn here would make reading a clip add
        // a fade to it.
        return ExportSideOf(owner_.fadeIn);
    }
    HostFadeSource* GetFadeOut() override {
        if (RecordIsRefused("GetFadeOut")) return nullptr;
        return ExportSideOf(owner_.fadeOut);
    }
    HostClipStretchSource* GetStretch() override {
        if (RecordIsRefused("GetStretch")) return nullptr;
        return ExportSideOf(owner_.stretch);
    }
    int32_t GetCrossFadeHeadClipID() override {
        Record("GetCrossFadeHeadClipID");
        return owner_.crossFadeHeadClipId;
    }
    int32_t GetCrossFadeTailClipID() override {
        Record("GetCrossFadeTailClipID");
        return owner_.crossFadeTailClipId;
    }
    bool GetAutoCrossfade() override {
        Record("GetAutoCrossfade");
        return owner_.autoCrossfade;
    }
    int64_t GetTakeSourceInPoint(uint32_t index) override {
        Record("GetTakeSourceInPoint", index);
        // An index past the end answers 0, which is also a valid in point, so callers need
        // GetTakeCount to tell the two apart.
        return index < owner_.takes.size() ? owner_.takes[index] : 0;
    }
    uint32_t GetTakeCount() override {
        Record("GetTakeCount");
        return static_cast<uint32_t>(owner_.takes.size());
    }
    uint32_t GetEditParameterCount() override {
        Record("GetEditParameterCount");
        return static_cast<uint32_t>(owner_.editParameters.size());
    }
    void GetEditParameter(uint32_t position, uint32_t* slotIndex, uint32_t* parameterIndex) override {
        Record("GetEditParameter", position);
        // Past the end neither out-value is written. A caller that presets slotIndex to a marker
        // value can tell from it that the position was empty.
        if (position >= owner_.editParameters.size()) return;
        Put(slotIndex, owner_.editParameters[position].slotIndex);
        Put(parameterIndex, owner_.editParameters[position].parameterIndex);
    }
    HostEffectsRackSource* GetEffectsRack() override {
        if (RecordIsRefused("GetEffectsRack")) return nullptr;
        return ExportSideOf(owner_.effectsRack);
    }
    HostComponentSource* GetGainComponent() override {
        if (RecordIsRefused("GetGainComponent")) return nullptr;
        return ExportSideOf(owner_.gain);
    }
    HostComponentSource* GetMuteComponent() override {
        if (RecordIsRefused("GetMuteComponent")) return nullptr;
        return ExportSideOf(owner_.mute);
    }
    HostComponentSource* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return ExportSideOf(owner_.pan);
    }
    // A clip can be without properties altogether, which differs from having properties with an
    // empty text; for the latter, IsEmpty on the returned object answers true.
    HostClipPropertiesSource* GetProperties() override {
        if (RecordIsRefused("GetProperties")) return nullptr;
        return ExportSideOf(owner_.properties);
    }
};

}  // namespace

// Defined after both facets because it holds them by value. The inherited constructor takes the
// owner and passes it on to the two sides. The other Sides structs below are built alike.
struct Fade::Sides : FacetPair<FadeImport, FadeExport> {
    using FacetPair::FacetPair;
};
struct ClipStretch::Sides : FacetPair<StretchImport, StretchExport> {
    using FacetPair::FacetPair;
};
struct ClipProperties::Sides : FacetPair<ClipPropertiesImport, ClipPropertiesExport> {
    using FacetPair::FacetPair;
};
struct Clip::Sides : FacetPair<ClipImport, ClipExport> {
    using FacetPair::FacetPair;
};

// Sides is the last member, so the fade's fields are already initialised when the facets receive
// *this.
Fade::Fade(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Sides type to delete
// it.
Fade::~Fade() = default;
HostFade* Fade::ImportSide() { return &sides_->importSide; }
HostFadeSource* Fade::ExportSide() { return &sides_->exportSide; }

ClipStretch::ClipStretch(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
ClipStretch::~ClipStretch() = default;
HostClipStretch* ClipStretch::ImportSide() { return &sides_->importSide; }
HostClipStretchSource* ClipStretch::ExportSide() { return &sides_->exportSide; }

ClipProperties::ClipProperties(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
ClipProperties::~ClipProperties() = default;
HostClipProperties* ClipProperties::ImportSide() { return &sides_->importSide; }
HostClipPropertiesSource* ClipProperties::ExportSide() { return &sides_->exportSide; }

// In id(id) the outer name is the member and the inner one the parameter. The part holders start
// out null, so a new clip has no fades, stretch, rack or components.
Clip::Clip(Session& session, int32_t id) : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
Clip::~Clip() = default;
// The returned pointer refers to a member of sides_. It stays the same for the clip's whole life
// and must not be used after the clip is gone.
HostClip* Clip::ImportSide() { return &sides_->importSide; }
HostClipSource* Clip::ExportSide() { return &sides_->exportSide; }

// Returns a reference, so the import facet can call ImportSide on it without a null check. The
// session is passed along because a Fade cannot be built without one. The methods below do the
// same for their own holders.
Fade& Clip::EnsureFadeIn() { return Ensure(fadeIn, session()); }
Fade& Clip::EnsureFadeOut() { return Ensure(fadeOut, session()); }
ClipStretch& Clip::EnsureStretch() { return Ensure(stretch, session()); }
EffectsRack& Clip::EnsureEffectsRack() { return Ensure(effectsRack, session()); }
Component& Clip::EnsureGain() { return Ensure(gain, session()); }
Component& Clip::EnsureMute() { return Ensure(mute, session()); }
Component& Clip::EnsurePan() { return Ensure(pan, session()); }
ClipProperties& Clip::EnsureProperties() { return Ensure(properties, session()); }

}  // namespace vspl::sim

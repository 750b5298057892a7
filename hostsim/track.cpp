/*
 * Gives one Track two faces: TrackImport writes its fields for a plug-in that loads a session, and
 * TrackExport reads the same fields back for one that saves it. Both pass a call to Record or
 * RecordIsRefused before touching the track, so the journal shows calls in the order made, even
 * those that then answer null. Child objects come into being on the import side, through AddClip
 * and the Ensure methods; the export side hands out facets of what the track already holds. Track
 * owns both facets, so their pointers are good for as long as the track lives.
 */
#include "hostsim/track.h"

#include "host/track.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

// Setters store what they are given, with no range check and no effect on other fields, so an odd
// value comes back unchanged from TrackExport. They may be called in any order, and the last call
// wins.
class TrackImport final : public Facet<HostTrack, Track> {
public:
    explicit TrackImport(Track& owner) : Facet(owner, "HostTrack") {}

    void SetIndex(uint32_t index) override {
        Record("SetIndex", index);
        owner_.index = index;
    }
    void SetKind(uint32_t kind) override {
        Record("SetKind", kind);
        owner_.kind = kind;
    }
    void SetSelected(bool selected) override {
        Record("SetSelected", selected);
        owner_.selected = selected;
    }
    void SetHue(double hue) override {
        Record("SetHue", hue);
        owner_.hue = hue;
    }
    void SetMinimized(bool minimized) override {
        Record("SetMinimized", minimized);
        owner_.minimized = minimized;
    }
    void SetName(const char16_t* name) override {
        Record("SetName", name);
        // The field is a std::u16string, so the track holds its own text and does not depend on
        // the caller's buffer after the call.
        owner_.name = TextOf(name);
    }
    void SetHeight(int32_t height) override {
        Record("SetHeight", height);
        owner_.height = height;
    }
    void SetChannelType(uint32_t code) override {
        Record("SetChannelType", code);
        owner_.channelType = code;
    }
    void SetSolo(bool solo) override {
        Record("SetSolo", solo);
        owner_.solo = solo;
    }
    void SetRecordArmed(bool armed) override {
        Record("SetRecordArmed", armed);
        owner_.recordArmed = armed;
    }
    void SetMonitoring(bool monitoring) override {
        Record("SetMonitoring", monitoring);
        owner_.monitoring = monitoring;
    }
    void SetSoloSafe(bool soloSafe) override {
        Record("SetSoloSafe", soloSafe);
        owner_.soloSafe = soloSafe;
    }
    void SetOutputTrackID(int32_t trackId) override {
        Record("SetOutputTrackID", trackId);
        // The id is not looked up, so a track may name an output track that is created later.
        owner_.outputTrackId = trackId;
    }
    void SetInputID(int32_t inputId) override {
        Record("SetInputID", inputId);
        owner_.inputId = inputId;
    }
    void SetHardwareOutputID(int32_t outputId) override {
        Record("SetHardwareOutputID", outputId);
        owner_.hardwareOutputId = outputId;
    }
    void SetPhaseInverted(bool inverted) override {
        Record("SetPhaseInverted", inverted);
        owner_.phaseInverted = inverted;
    }
    void SetPreRendered(bool preRendered) override {
        Record("SetPreRendered", preRendered);
        owner_.preRendered = preRendered;
    }
    void SetSumToMono(bool sumToMono) override {
        Record("SetSumToMono", sumToMono);
        owner_.sumToMono = sumToMono;
    }
    void SetPreRenderedFile(const char16_t* path) override {
        Record("SetPreRenderedFile", path);
        owner_.preRenderedFile = TextOf(path);
    }
    HostClip* CreateClip(int32_t id) override {
        // The refusal must be tested first, or a refused call would still leave a clip behind. Ids
        // are not checked for duplicates: CreateClip(5) twice gives two clips, and GetClipCount
        // then reports 2.
        if (RecordIsRefused("CreateClip", id)) return nullptr;
        return owner_.AddClip(id).ImportSide();
    }
    HostEffectsRack* GetEffectsRack() override {
        // Create-or-get, unlike CreateClip: the object lives in a single field of the track, so
        // asking again does not add a second one. The component getters and GetSendList work the
        // same way.
        if (RecordIsRefused("GetEffectsRack")) return nullptr;
        return owner_.EnsureEffectsRack().ImportSide();
    }
    HostComponent* GetFaderComponent() override {
        if (RecordIsRefused("GetFaderComponent")) return nullptr;
        return owner_.EnsureFader().ImportSide();
    }
    HostComponent* GetMuteComponent() override {
        if (RecordIsRefused("GetMuteComponent")) return nullptr;
        return owner_.EnsureMute().ImportSide();
    }
    HostComponent* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return owner_.EnsurePan().ImportSide();
    }
    HostComponent* GetEQComponent() override {
        if (RecordIsRefused("GetEQComponent")) return nullptr;
        return owner_.EnsureEQ().ImportSide();
    }
    void AddEditParameter(uint32_t slotIndex, uint32_t parameterIndex) override {
        Record("AddEditParameter", slotIndex, parameterIndex);
        // Pairs are appended without a check for duplicates; the order of these calls fixes the
        // positions GetEditParameter answers to.
        owner_.editParameters.push_back({slotIndex, parameterIndex});
    }
    void SetAutomationLaneOpen(bool open) override {
        Record("SetAutomationLaneOpen", open);
        owner_.automationLaneOpen = open;
    }
    void SetAutomationMode(int32_t mode) override {
        Record("SetAutomationMode", mode);
        owner_.automationMode = mode;
    }
    HostSendList* GetSendList() override {
        if (RecordIsRefused("GetSendList")) return nullptr;
        return owner_.EnsureSendList().ImportSide();
    }
    void SetVisible(bool visible) override {
        Record("SetVisible", visible);
        owner_.visible = visible;
    }
};

// Getters of plain values go through Record and cannot be refused; those that hand out a string or
// a child object go through RecordIsRefused, so a test can make them answer null.
class TrackExport final : public Facet<HostTrackSource, Track> {
public:
    explicit TrackExport(Track& owner) : Facet(owner, "HostTrackSource") {}

    uint32_t GetID() override {
        Record("GetID");
        return owner_.id;
    }
    uint32_t GetIndex() override {
        Record("GetIndex");
        return owner_.index;
    }
    uint32_t GetKind() override {
        Record("GetKind");
        return owner_.kind;
    }
    bool IsSelected() override {
        Record("IsSelected");
        return owner_.selected;
    }
    double GetHue() override {
        Record("GetHue");
        return owner_.hue;
    }
    HostString* GetName() override {
        if (RecordIsRefused("GetName")) return nullptr;
        return Text(owner_.name);
    }
    int32_t GetHeight() override {
        Record("GetHeight");
        return owner_.height;
    }
    bool IsMinimized() override {
        Record("IsMinimized");
        return owner_.minimized;
    }
    uint32_t GetChannelType() override {
        Record("GetChannelType");
        return owner_.channelType;
    }
    bool IsSolo() override {
        Record("IsSolo");
        return owner_.solo;
    }
    bool IsRecordArmed() override {
        Record("IsRecordArmed");
        return owner_.recordArmed;
    }
    bool IsMonitoring() override {
        Record("IsMonitoring");
        return owner_.monitoring;
    }
    bool IsSoloSafe() override {
        Record("IsSoloSafe");
        return owner_.soloSafe;
    }
    int32_t GetOutputTrackID() override {
        Record("GetOutputTrackID");
        return owner_.outputTrackId;
    }
    int32_t GetInputID() override {
        Record("GetInputID");
        return owner_.inputId;
    }
    int32_t GetHardwareOutputID() override {
        Record("GetHardwareOutputID");
        return owner_.hardwareOutputId;
    }
    bool IsPhaseInverted() override {
        Record("IsPhaseInverted");
        return owner_.phaseInverted;
    }
    bool IsPreRendered() override {
        Record("IsPreRendered");
        return owner_.preRendered;
    }
    bool IsSumToMono() override {
        Record("IsSumToMono");
        return owner_.sumToMono;
    }
    HostString* GetPreRenderedFile() override {
        if (RecordIsRefused("GetPreRenderedFile")) return nullptr;
        return Text(owner_.preRenderedFile);
    }
    uint32_t GetClipCount() override {
        Record("GetClipCount");
        return static_cast<uint32_t>(owner_.clips.size());
    }
    HostClipSource* GetClip(uint32_t position) override {
        // RecordIsRefused stands first so that an out-of-range call is journaled too. With two
        // clips, positions 0 and 1 reach the vector; GetClip(2) is recorded and then answers null,
        // which the caller cannot tell from a refusal.
        if (RecordIsRefused("GetClip", position) || position >= owner_.clips.size()) return nullptr;
        return owner_.clips[position]->ExportSide();
    }
    HostEffectsRackSource* GetEffectsRack() override {
        if (RecordIsRefused("GetEffectsRack")) return nullptr;
        // The field is passed as it stands, without Ensure: reading a track must not add a rack to
        // it, or an export would change the session it saves.
        return ExportSideOf(owner_.effectsRack);
    }
    HostComponentSource* GetFaderComponent() override {
        if (RecordIsRefused("GetFaderComponent")) return nullptr;
        return ExportSideOf(owner_.fader);
    }
    HostComponentSource* GetMuteComponent() override {
        if (RecordIsRefused("GetMuteComponent")) return nullptr;
        return ExportSideOf(owner_.mute);
    }
    HostComponentSource* GetPanComponent() override {
        if (RecordIsRefused("GetPanComponent")) return nullptr;
        return ExportSideOf(owner_.pan);
    }
    HostComponentSource* GetEQComponent() override {
        if (RecordIsRefused("GetEQComponent")) return nullptr;
        return ExportSideOf(owner_.eq);
    }
    uint32_t GetEditParameterCount() override {
        Record("GetEditParameterCount");
        return static_cast<uint32_t>(owner_.editParameters.size());
    }
    void GetEditParameter(uint32_t position, uint32_t* slotIndex, uint32_t* parameterIndex) override {
        Record("GetEditParameter", position);
        // There is no return value to report a bad position: both outputs are left as the caller
        // set them. With three pairs, position 3 writes nothing.
        if (position >= owner_.editParameters.size()) return;
        Put(slotIndex, owner_.editParameters[position].slotIndex);
        Put(parameterIndex, owner_.editParameters[position].parameterIndex);
    }
    bool IsAutomationLaneOpen() override {
        Record("IsAutomationLaneOpen");
        return owner_.automationLaneOpen;
    }
    int32_t GetAutomationMode() override {
        Record("GetAutomationMode");
        return owner_.automationMode;
    }
    HostSendListSource* GetSendList() override {
        if (RecordIsRefused("GetSendList")) return nullptr;
        return ExportSideOf(owner_.sendList);
    }
    bool IsVisible() override {
        Record("IsVisible");
        return owner_.visible;
    }
};

}  // namespace

// Joins both facets in one object; the inherited constructor lets the Track constructor build them
// from a reference to itself.
struct Track::Sides : FacetPair<TrackImport, TrackExport> {
    using FacetPair::FacetPair;
};

// The facets are built from *this and work on this very object, so a track must stay at one
// address; the session keeps it behind a unique_ptr.
Track::Track(Session& session, uint32_t id) : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
// Defaulted here, where Sides is complete, as unique_ptr needs for deletion.
Track::~Track() = default;
// No reference is taken for the caller: the address is handed out and the count stays as it was.
HostTrack* Track::ImportSide() { return &sides_->importSide; }
HostTrackSource* Track::ExportSide() { return &sides_->exportSide; }

// The vector holds pointers, so the returned reference stays good when later clips make it grow.
Clip& Track::AddClip(int32_t id) { return *clips.emplace_back(std::make_unique<Clip>(session(), id)); }
EffectsRack& Track::EnsureEffectsRack() { return Ensure(effectsRack, session()); }
Component& Track::EnsureFader() { return Ensure(fader, session()); }
Component& Track::EnsureMute() { return Ensure(mute, session()); }
Component& Track::EnsurePan() { return Ensure(pan, session()); }
Component& Track::EnsureEQ() { return Ensure(eq, session()); }
SendList& Track::EnsureSendList() { return Ensure(sendList, session()); }

}  // namespace vspl::sim

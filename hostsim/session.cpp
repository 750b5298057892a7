/*
 * Implements the root of the simulated host: a session that an import fills through HostSession
 * and an export reads through HostSessionSource. Both interfaces work on the same public fields,
 * and calls that return an object or a string can be refused, so that a caller's handling of null
 * can be tried out. The import side addresses files, tracks and clip groups by id and creates what
 * is not there yet, while the export side goes by position and creates nothing. The rest supports
 * this: lookup by id, the rules for refusals, progress and messages, and a final check for leaked
 * references.
 */
#include "hostsim/session.h"

#include <algorithm>

#include "host/metronome.h"
#include "host/plugin_host.h"
#include "host/properties.h"
#include "host/session.h"
#include "hostsim/facet.h"
#include "hostsim/inspect.h"
#include "host/qelcore.h"

namespace vspl::sim {
namespace {

// Gives null for a position past the end. The objects[0] in the return type is never evaluated, so
// an empty list does no harm there.
template <class Object>
auto ExportSideAt(const std::vector<std::unique_ptr<Object>>& objects, uint32_t position)
    -> decltype(objects[0]->ExportSide()) {
    return position < objects.size() ? objects[position]->ExportSide() : nullptr;
}

// Stores the step before calling back, so a callback that looks at session.progress already finds
// the step it is told about. Both sides report here, so an import and an export of the same
// session share one list.
void Report(Session& session, int32_t step, int32_t total) {
    session.progress.push_back({step, total});
    if (session.onProgress) session.onProgress(session.progress.back());
}

// Collects the messages an import sends. It is not a Facet and so does its own journaling; the
// count comes from Counted, to which AddRef() and Release() forward.
class MessageSink final : public HostMessageSink, public Counted {
public:
    explicit MessageSink(Session& session) : session_(session) {}

    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }
    void AddMessage(const char16_t* text) override {
        // The journal entry depends on the switch, but the message below is kept either way, as
        // UTF-8.
        if (session_.journaling) session_.journal.push_back(journal::Call("HostMessageSink", "AddMessage", text));
        session_.messages.push_back(qelcore::utility::UTF16to8(TextOf(text)));
    }

private:
    Session& session_;
};

// The side an import writes to. Setters note the call and then overwrite the field, so the last
// call wins, whereas ports are appended. Calls that return an object check for a refusal before
// they touch the session, so a refused call leaves no half-made object behind.
class SessionImport final : public Facet<HostSession, Session> {
public:
    SessionImport(Session& owner, MessageSink& sink) : Facet(owner, "HostSession"), sink_(sink) {}

    HostMessageSink* GetMessageSink() override {
        if (RecordIsRefused("GetMessageSink")) return nullptr;
        return &sink_;
    }
    void ReportProgress(int32_t step, int32_t total, int32_t reserved, int64_t reserved2) override {
        Record("ReportProgress", step, total, reserved, reserved2);
        Report(owner_, step, total);
    }
    void SetName(const char16_t* name) override {
        Record("SetName", name);
        owner_.name = TextOf(name);
    }
    void SetFormatDescription(const char16_t* text) override {
        Record("SetFormatDescription", text);
        owner_.formatDescription = TextOf(text);
    }
    void SetSampleRate(int32_t rate) override {
        Record("SetSampleRate", rate);
        owner_.sampleRate = rate;
    }
    void SetChannelType(uint32_t code) override {
        Record("SetChannelType", code);
        owner_.channelType = code;
    }
    void SetDuration(int64_t samples) override {
        Record("SetDuration", samples);
        owner_.duration = samples;
    }
    void SetBitDepth(uint32_t bits) override {
        Record("SetBitDepth", bits);
        owner_.bitDepth = bits;
    }
    HostMediaFile* AddFile(int32_t id) override {
        if (RecordIsRefused("AddFile", id)) return nullptr;
        MediaFile* file = owner_.FindFile(id);
        // Only the chosen branch runs, so a file is added just when the id is unknown. Asking
        // twice for id 7 gives the same file both times, with the values set so far.
        return (file ? *file : owner_.AddFile(id)).ImportSide();
    }
    void SetCurrentTime(int64_t position) override {
        Record("SetCurrentTime", position);
        owner_.currentTime = position;
    }
    // Despite its name this creates the track when the id is new. The order in which an import
    // first asks for the ids thus becomes the order of `tracks`, which the export side counts by.
    HostTrack* GetTrack(uint32_t id) override {
        if (RecordIsRefused("GetTrack", id)) return nullptr;
        Track* track = owner_.FindTrack(id);
        return (track ? *track : owner_.AddTrack(id)).ImportSide();
    }
    HostMetronome* GetMetronome() override {
        if (RecordIsRefused("GetMetronome")) return nullptr;
        // Created on first request, so a session whose import never asks has no metronome to
        // export.
        return owner_.EnsureMetronome().ImportSide();
    }
    void SetInputDevice(const char16_t* text) override {
        Record("SetInputDevice", text);
        owner_.inputDevice = TextOf(text);
    }
    void AddInputPort(int32_t id, const char16_t* name) override {
        Record("AddInputPort", id, name);
        // Appends without comparing ids: a port reported twice is listed twice.
        owner_.inputPorts.push_back({id, TextOf(name)});
    }
    void SetOutputDevice(const char16_t* text) override {
        Record("SetOutputDevice", text);
        owner_.outputDevice = TextOf(text);
    }
    void AddOutputPort(int32_t id, const char16_t* name) override {
        Record("AddOutputPort", id, name);
        owner_.outputPorts.push_back({id, TextOf(name)});
    }
    HostVideoTrack* GetVideoTrack(uint32_t id) override {
        if (RecordIsRefused("GetVideoTrack", id)) return nullptr;
        VideoTrack* track = owner_.FindVideoTrack(id);
        return (track ? *track : owner_.AddVideoTrack(id)).ImportSide();
    }
    HostClipGroup* CreateClipGroup(uint32_t id) override {
        if (RecordIsRefused("CreateClipGroup", id)) return nullptr;
        ClipGroup* group = owner_.FindClipGroup(id);
        return (group ? *group : owner_.AddClipGroup(id)).ImportSide();
    }
    void SetSelection(int64_t start, int64_t duration) override {
        Record("SetSelection", start, duration);
        // The values are matched to the fields by position, here and in the setters below that
        // take several. Reordering the members of such a struct would mix them up, silently where
        // the types agree.
        owner_.selection = {start, duration};
    }
    void SetViewState(int64_t horizontalStart, int64_t horizontalDuration, int32_t trackControlsWidth,
                      int32_t verticalScrollOffset) override {
        Record("SetViewState", horizontalStart, horizontalDuration, trackControlsWidth, verticalScrollOffset);
        owner_.viewState = {horizontalStart, horizontalDuration, trackControlsWidth, verticalScrollOffset};
    }
    void SetTimeFormat(int32_t code, int32_t timeCodeFrameRate, bool ntsc, bool dropFrame,
                       int32_t customFrameRate) override {
        Record("SetTimeFormat", code, timeCodeFrameRate, ntsc, dropFrame, customFrameRate);
        owner_.timeFormat = {code, timeCodeFrameRate, ntsc, dropFrame, customFrameRate};
    }
    void SetMixingOptions(bool logarithmicPanMode, double panPower) override {
        Record("SetMixingOptions", logarithmicPanMode, panPower);
        owner_.mixingOptions = {logarithmicPanMode, panPower};
    }
    void SetLinkToDefaultTimeSettings(bool link) override {
        Record("SetLinkToDefaultTimeSettings", link);
        owner_.linkToDefaultTimeSettings = link;
    }
    void SetTempo(double beatsPerMinute, int32_t beatsPerBar, int32_t noteLength, int32_t subdivisions) override {
        Record("SetTempo", beatsPerMinute, beatsPerBar, noteLength, subdivisions);
        owner_.tempo = {beatsPerMinute, beatsPerBar, noteLength, subdivisions};
    }
    void SetSmpteStart(int64_t position) override {
        Record("SetSmpteStart", position);
        owner_.smpteStart = position;
    }
    void SetXmpMetadata(const char16_t* packet) override {
        Record("SetXmpMetadata", packet);
        owner_.xmpMetadata = TextOf(packet);
    }
    HostProperties* GetProperties() override {
        if (RecordIsRefused("GetProperties")) return nullptr;
        return owner_.EnsureProperties().ImportSide();
    }

private:
    MessageSink& sink_;
};

// The side an export reads from. It does not mirror the import side exactly: the format version
// can be read here but has no setter there, and the format description can be set there but has no
// getter here. A Get call that returns an object or a string yields null when refused; counts and
// plain values cannot be refused.
class SessionExport final : public Facet<HostSessionSource, Session> {
public:
    explicit SessionExport(Session& owner) : Facet(owner, "HostSessionSource") {}

    HostObject* GetHeldObject() override {
        if (RecordIsRefused("GetHeldObject")) return nullptr;
        // The held object is part of the session itself, so its address stays the same from call
        // to call. Leaks() looks at its count as well.
        return &owner_.heldObject;
    }
    void ReportProgress(int32_t step, int32_t total, int32_t reserved, int64_t reserved2) override {
        Record("ReportProgress", step, total, reserved, reserved2);
        Report(owner_, step, total);
    }
    void GetFormatVersion(int32_t* major, int32_t* minor) override {
        Record("GetFormatVersion");
        // Results go back through the caller's pointers, one Put() for each, as in the other
        // getters with several results.
        Put(major, owner_.formatVersion.major);
        Put(minor, owner_.formatVersion.minor);
    }
    HostString* GetName() override {
        if (RecordIsRefused("GetName")) return nullptr;
        return Text(owner_.name);
    }
    uint32_t GetSampleRate() override {
        Record("GetSampleRate");
        // The import side takes the rate signed, and this interface returns it unsigned. Ordinary
        // rates such as 96000 are the same in both; a negative one would come out as a huge
        // number.
        return static_cast<uint32_t>(owner_.sampleRate);
    }
    int32_t GetChannelType() override {
        Record("GetChannelType");
        // Here it is the other way round: the code comes in unsigned and goes out signed.
        return static_cast<int32_t>(owner_.channelType);
    }
    int64_t GetDuration() override {
        Record("GetDuration");
        return owner_.duration;
    }
    uint32_t GetBitDepth() override {
        Record("GetBitDepth");
        return owner_.bitDepth;
    }
    uint32_t GetFileCount() override {
        Record("GetFileCount");
        return static_cast<uint32_t>(owner_.files.size());
    }
    // Takes a position, not an id as AddFile() does. With files 1, 2, 3 and 7 in the list,
    // GetFile(3) returns the one with id 7, and GetFile(4) returns null.
    HostMediaFileSource* GetFile(uint32_t index) override {
        if (RecordIsRefused("GetFile", index)) return nullptr;
        return ExportSideAt(owner_.files, index);
    }
    uint32_t GetVideoTrackCount() override {
        Record("GetVideoTrackCount");
        return static_cast<uint32_t>(owner_.videoTracks.size());
    }
    HostVideoTrackSource* GetVideoTrack(uint32_t position) override {
        if (RecordIsRefused("GetVideoTrack", position)) return nullptr;
        return ExportSideAt(owner_.videoTracks, position);
    }
    uint32_t GetTrackCount() override {
        Record("GetTrackCount");
        return static_cast<uint32_t>(owner_.tracks.size());
    }
    HostTrackSource* GetTrack(uint32_t position) override {
        if (RecordIsRefused("GetTrack", position)) return nullptr;
        return ExportSideAt(owner_.tracks, position);
    }
    HostString* GetInputDevice() override {
        if (RecordIsRefused("GetInputDevice")) return nullptr;
        return Text(owner_.inputDevice);
    }
    uint32_t GetInputPortCount() override {
        Record("GetInputPortCount");
        return static_cast<uint32_t>(owner_.inputPorts.size());
    }
    int32_t GetInputPortID(uint32_t position) override {
        Record("GetInputPortID", position);
        // A position past the end gives -1, since a number has no null. A port whose id really is
        // -1 looks the same, so callers should go by the count.
        return position < owner_.inputPorts.size() ? owner_.inputPorts[position].id : -1;
    }
    HostString* GetInputPortName(uint32_t position) override {
        // The refusal check stands first because it also records the call: a position past the end
        // is noted before it gives null.
        if (RecordIsRefused("GetInputPortName", position) || position >= owner_.inputPorts.size()) return nullptr;
        return Text(owner_.inputPorts[position].name);
    }
    HostString* GetOutputDevice() override {
        if (RecordIsRefused("GetOutputDevice")) return nullptr;
        return Text(owner_.outputDevice);
    }
    uint32_t GetOutputPortCount() override {
        Record("GetOutputPortCount");
        return static_cast<uint32_t>(owner_.outputPorts.size());
    }
    int32_t GetOutputPortID(uint32_t position) override {
        Record("GetOutputPortID", position);
        return position < owner_.outputPorts.size() ? owner_.outputPorts[position].id : -1;
    }
    HostString* GetOutputPortName(uint32_t position) override {
        if (RecordIsRefused("GetOutputPortName", position) || position >= owner_.outputPorts.size()) return nullptr;
        return Text(owner_.outputPorts[position].name);
    }
    uint32_t GetClipGroupCount() override {
        Record("GetClipGroupCount");
        return static_cast<uint32_t>(owner_.clipGroups.size());
    }
    HostClipGroupSource* GetClipGroup(uint32_t position) override {
        if (RecordIsRefused("GetClipGroup", position)) return nullptr;
        return ExportSideAt(owner_.clipGroups, position);
    }
    void GetSelection(int64_t* start, int64_t* duration) override {
        Record("GetSelection");
        Put(start, owner_.selection.start);
        Put(duration, owner_.selection.duration);
    }
    int64_t GetCurrentTime() override {
        Record("GetCurrentTime");
        return owner_.currentTime;
    }
    void GetViewState(int64_t* horizontalStart, int64_t* horizontalDuration, int32_t* trackControlsWidth,
                      int32_t* verticalScrollOffset) override {
        Record("GetViewState");
        Put(horizontalStart, owner_.viewState.horizontalStart);
        Put(horizontalDuration, owner_.viewState.horizontalDuration);
        Put(trackControlsWidth, owner_.viewState.trackControlsWidth);
        Put(verticalScrollOffset, owner_.viewState.verticalScrollOffset);
    }
    void GetTimeFormat(int32_t* code, int32_t* timeCodeFrameRate, bool* ntsc, bool* dropFrame,
                       int32_t* customFrameRate) override {
        Record("GetTimeFormat");
        Put(code, owner_.timeFormat.code);
        Put(timeCodeFrameRate, owner_.timeFormat.timeCodeFrameRate);
        Put(ntsc, owner_.timeFormat.ntsc);
        Put(dropFrame, owner_.timeFormat.dropFrame);
        Put(customFrameRate, owner_.timeFormat.customFrameRate);
    }
    void GetMixingOptions(bool* logarithmicPanMode, double* panPower) override {
        Record("GetMixingOptions");
        Put(logarithmicPanMode, owner_.mixingOptions.logarithmicPanMode);
        Put(panPower, owner_.mixingOptions.panPower);
    }
    bool GetLinkToDefaultTimeSettings() override {
        Record("GetLinkToDefaultTimeSettings");
        return owner_.linkToDefaultTimeSettings;
    }
    void GetTempo(double* beatsPerMinute, int32_t* beatsPerBar, int32_t* noteLength, int32_t* subdivisions) override {
        Record("GetTempo");
        Put(beatsPerMinute, owner_.tempo.beatsPerMinute);
        Put(beatsPerBar, owner_.tempo.beatsPerBar);
        Put(noteLength, owner_.tempo.noteLength);
        Put(subdivisions, owner_.tempo.subdivisions);
    }
    int64_t GetSmpteStart() override {
        Record("GetSmpteStart");
        return owner_.smpteStart;
    }
    HostMetronomeSource* GetMetronome() override {
        if (RecordIsRefused("GetMetronome")) return nullptr;
        // Uses the pointer as it stands, not EnsureMetronome(), so that exporting a session
        // without a metronome does not give it one. GetProperties() does the same.
        return ExportSideOf(owner_.metronome);
    }
    HostString* GetXmpMetadata() override {
        if (RecordIsRefused("GetXmpMetadata")) return nullptr;
        return Text(owner_.xmpMetadata);
    }
    HostPropertiesSource* GetProperties() override {
        if (RecordIsRefused("GetProperties")) return nullptr;
        return ExportSideOf(owner_.properties);
    }
};

}  // namespace

// Not a FacetPair as for the sends, because the import side also needs the message sink.
struct Session::Sides {
    explicit Sides(Session& session) : sink(session), importSide(session, sink), exportSide(session) {}

    // Declared before importSide, which keeps a reference to it: members are built in this order
    // and destroyed in reverse, so the sink outlives its user.
    MessageSink sink;
    SessionImport importSide;
    SessionExport exportSide;
};

Session::Session() : strings_(journal, journaling), sides_(std::make_unique<Sides>(*this)) {}
// Defined here because Sides is complete only in this file.
Session::~Session() = default;

HostSession* Session::ImportSide() { return &sides_->importSide; }
HostSessionSource* Session::ExportSide() { return &sides_->exportSide; }

// This and the other Add functions append without checking the id; callers that must not create
// duplicates look first with the matching Find function. The object sits behind a unique_ptr, so
// the returned reference stays valid when the list grows.
MediaFile& Session::AddFile(int32_t id) { return *files.emplace_back(std::make_unique<MediaFile>(*this, id)); }
Track& Session::AddTrack(uint32_t id) { return *tracks.emplace_back(std::make_unique<Track>(*this, id)); }
VideoTrack& Session::AddVideoTrack(uint32_t id) {
    return *videoTracks.emplace_back(std::make_unique<VideoTrack>(*this, id));
}
ClipGroup& Session::AddClipGroup(uint32_t id) {
    return *clipGroups.emplace_back(std::make_unique<ClipGroup>(*this, id));
}

Metronome& Session::EnsureMetronome() { return Ensure(metronome, *this); }
Properties& Session::EnsureProperties() { return Ensure(properties, *this); }

// Finds an object by id without searching the whole list each time. The first `indexed_` objects
// have been entered in `positions_`, and each call enters just those added since. With ids 1, 2, 3
// and 7 indexed, adding 9 costs the next lookup one more entry. The lists are public and can
// change without notice, so the index checks itself against them.
template <class Id>
template <class Object>
Object* Session::IdIndex<Id>::Find(const std::vector<std::unique_ptr<Object>>& objects, Id id) {
    // The list has become shorter, so stored positions may lie past its end. Starting again keeps
    // every position below objects.size(), which the access after the lookup relies on.
    if (indexed_ > objects.size()) {
        positions_.clear();
        indexed_ = 0;
    }
    // The first object of an id keeps its place, as a search from the front finds it.
    for (; indexed_ < objects.size(); ++indexed_) positions_.emplace(objects[indexed_]->id, indexed_);
    const auto found = positions_.find(id);
    if (found == positions_.end()) return nullptr;
    // A hit counts only if the object there still has this id. If the list was changed without
    // getting shorter, say from ids 1, 2, 3 to 5, 2, 3, a lookup of 1 lands on 5 and the index is
    // rebuilt.
    if (objects[found->second]->id == id) return objects[found->second].get();
    positions_.clear();
    indexed_ = 0;
    // Goes at most one level deep: after the rebuild each entry matches its object, so the second
    // call either finds the id or returns null.
    return Find(objects, id);
}

// Each list has an index of its own, so file 1 and track 1 do not get in each other's way.
MediaFile* Session::FindFile(int32_t id) { return fileIndex_.Find(files, id); }
Track* Session::FindTrack(uint32_t id) { return trackIndex_.Find(tracks, id); }
VideoTrack* Session::FindVideoTrack(uint32_t id) { return videoTrackIndex_.Find(videoTracks, id); }
ClipGroup* Session::FindClipGroup(uint32_t id) { return clipGroupIndex_.Find(clipGroups, id); }

// `operation` must have the form IsRefused() builds, interface and call joined by a full stop,
// such as "HostSession.AddFile". Any other text simply never matches.
void Session::Refuse(std::string operation) { refusedAlways_.insert(std::move(operation)); }
// Refuses the call for one argument and lets the rest through. The argument is whatever the call
// takes: an id for "HostSession.GetTrack", but a position for "HostSessionSource.GetTrack". Calls
// that pass no argument are not affected.
void Session::Refuse(std::string operation, int64_t argument) { refusedFor_.emplace(std::move(operation), argument); }

// Decides whether one call is refused: because all are, by its number, by its name, or by its name
// and argument.
bool Session::IsRefused(std::string_view interfaceName, std::string_view operation,
                        std::optional<int64_t> argument) {
    // Numbers start at 0 and are used up by each call, refused or not, with the journal on or off.
    // A run without the journal therefore numbers its calls just as one with it, and a call picked
    // from the journal can be refused by number later.
    const size_t position = refusableCount_++;
    // With the journal off nothing is noted: the name is built only when a
    // refusal by name could match it.
    if (!journaling && refusedAlways_.empty() && refusedFor_.empty()) return refuseAll_ || refusedCall_ == position;
    std::string name;
    name.append(interfaceName).append(".").append(operation);
    // Noted before the decision, so refused calls are listed too. If the journal is on from the
    // start, a call's place in this list is its number.
    if (journaling) refusableCalls.push_back(name);
    if (refuseAll_ || refusedCall_ == position || refusedAlways_.count(name)) return true;
    // The argument is tested first, as it must not be read when the call has none.
    return argument && refusedFor_.count({name, *argument});
}

HostString* Session::MakeString(std::u16string text) { return strings_.Make(std::move(text)); }

// Gathers what is still referenced into one list: the session, the sink and held object inside it,
// the objects it owns, then its strings. An empty result means that none of these checks had
// anything to add.
std::vector<std::string> Session::Leaks() const {
    std::vector<std::string> leaks;
    AppendLeak("session", *this, leaks);
    AppendLeak("message sink", sides_->sink, leaks);
    AppendLeak("held object", heldObject, leaks);
    AppendObjectLeaks(*this, leaks);
    strings_.AppendLeaks("session", leaks);
    return leaks;
}

}  // namespace vspl::sim

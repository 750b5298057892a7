// The in-memory host session: the store of everything a session document
// carries, the HostSession and HostSessionSource facets over it, and what
// tests need to watch the plug-in (journal, messages, progress, counts) and
// to steer it (refused calls, held object, format version).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/host_ptr.h"
#include "hostsim/clip_group.h"
#include "hostsim/counted.h"
#include "hostsim/media_file.h"
#include "hostsim/metronome.h"
#include "hostsim/properties.h"
#include "hostsim/string_pool.h"
#include "hostsim/track.h"
#include "hostsim/video.h"

namespace vspl::sim {

struct Port {
    int32_t id = 0;
    std::u16string name;
};

struct Selection {
    int64_t start = 0;
    int64_t duration = 0;
};

struct ViewState {
    int64_t horizontalStart = 0;
    int64_t horizontalDuration = 0;
    int32_t trackControlsWidth = 0;
    int32_t verticalScrollOffset = 0;
};

struct TimeFormat {
    int32_t code = 0;
    int32_t timeCodeFrameRate = 0;
    bool ntsc = false;
    bool dropFrame = false;
    int32_t customFrameRate = 0;
};

struct MixingOptions {
    bool logarithmicPanMode = false;
    double panPower = 0.0;
};

struct Tempo {
    double beatsPerMinute = 0.0;
    int32_t beatsPerBar = 0;
    int32_t noteLength = 0;
    int32_t subdivisions = 0;
};

struct FormatVersion {
    int32_t major = 1;
    int32_t minor = 0;
};

struct Progress {
    int32_t step = 0;
    int32_t total = 0;
};

// What GetHeldObject hands out: a counted object the plug-in only keeps alive.
class HeldObject final : public HostObject, public Counted {
public:
    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }
};

class Session final : public Counted {
public:
    Session();
    ~Session();

    // The facets to hand the plug-in (selector 4 and 5).
    HostSession* ImportSide();
    HostSessionSource* ExportSide();

    // Building a session directly. Add* always appends a new object (the
    // import side's getters by id find the first object with the id instead).
    MediaFile& AddFile(int32_t id);
    Track& AddTrack(uint32_t id);
    VideoTrack& AddVideoTrack(uint32_t id);
    ClipGroup& AddClipGroup(uint32_t id);
    Metronome& EnsureMetronome();
    Properties& EnsureProperties();

    MediaFile* FindFile(int32_t id);
    Track* FindTrack(uint32_t id);
    VideoTrack* FindVideoTrack(uint32_t id);
    ClipGroup* FindClipGroup(uint32_t id);

    // Every stored value of every object, one per line, in a fixed order:
    // two sessions hold the same host values exactly when their dumps are
    // equal. The export-side controls (formatVersion, heldObject) and what
    // was observed (journal, messages, progress) are not part of it.
    std::string Dump() const;

    // One line for each counted object (the session, its sink, held object,
    // strings and every stored object) whose count is off its baseline.
    // Empty when every reference taken was given back.
    std::vector<std::string> Leaks() const;

    // Makes a create-or-get operation ("HostSession.GetTrack",
    // "HostTrackSource.GetName", ...) answer null: always, or only when its
    // first argument (an id, index or position) is `argument`. A refused
    // call is still journaled and creates nothing.
    void Refuse(std::string operation);
    void Refuse(std::string operation, int64_t argument);
    // Makes every create-or-get operation answer null.
    void RefuseAll() { refuseAll_ = true; }
    // Makes the create-or-get call at this position of `refusableCalls`
    // (counted from 0) answer null, and no other.
    void RefuseCall(size_t position) { refusedCall_ = position; }
    // Journals nothing; notes the call in `refusableCalls` while journaling.
    bool IsRefused(std::string_view interfaceName, std::string_view operation, std::optional<int64_t> argument);

    // A string object for an export-side getter; valid for the session's life.
    HostString* MakeString(std::u16string text);

    Session& session() { return *this; }  // so that the session's facets find it like any object's

    // The header.
    std::u16string name;
    std::u16string formatDescription;  // import only: the export side has no getter
    int32_t sampleRate = 0;
    uint32_t channelType = 0;  // 1 mono, 2 stereo, 6 five-point-one
    int64_t duration = 0;
    uint32_t bitDepth = 0;
    std::vector<std::unique_ptr<MediaFile>> files;  // in the order created

    // Tracks other than video tracks, and video tracks, in the order created.
    std::vector<std::unique_ptr<Track>> tracks;
    std::vector<std::unique_ptr<VideoTrack>> videoTracks;
    std::unique_ptr<Metronome> metronome;

    // The audio device.
    std::u16string inputDevice;
    std::vector<Port> inputPorts;  // in the order added
    std::u16string outputDevice;
    std::vector<Port> outputPorts;

    std::vector<std::unique_ptr<ClipGroup>> clipGroups;  // in the order created

    // The session state.
    int64_t currentTime = 0;
    Selection selection;
    ViewState viewState;
    TimeFormat timeFormat;
    MixingOptions mixingOptions;
    bool linkToDefaultTimeSettings = false;
    Tempo tempo;
    int64_t smpteStart = 0;

    std::u16string xmpMetadata;
    std::unique_ptr<Properties> properties;

    // Export-side controls.
    FormatVersion formatVersion;
    HeldObject heldObject;  // the plug-in keeps one reference to it after an export

    // Observed: every call on the session and the objects under it, the
    // message sink's messages (UTF-8), and ReportProgress of both facets.
    std::vector<std::string> journal;
    bool journaling = true;  // off: calls are not journaled (for measuring the plug-in alone)
    std::vector<std::string> messages;
    std::vector<Progress> progress;
    std::function<void(const Progress&)> onProgress;  // called after each report
    // Every create-or-get call ("HostTrack.GetEffectsRack"), in order, whether
    // it was refused or not: the calls a refusal can reach. Noted while
    // journaling.
    std::vector<std::string> refusableCalls;

private:
    struct Sides;

    // Finds an object of a vector above by id in constant time: positions by
    // id, extended to the objects appended since the last look-up. Ids are
    // fixed when an object is made. A vector that shrank, or a position that
    // no longer holds its id (objects removed by hand), makes it index the
    // vector again; objects removed and others appended before the next
    // look-up can hide an appended one from it.
    template <class Id>
    class IdIndex {
    public:
        template <class Object>
        Object* Find(const std::vector<std::unique_ptr<Object>>& objects, Id id);

    private:
        std::unordered_map<Id, size_t> positions_;
        size_t indexed_ = 0;
    };
    IdIndex<int32_t> fileIndex_;
    IdIndex<uint32_t> trackIndex_;
    IdIndex<uint32_t> videoTrackIndex_;
    IdIndex<uint32_t> clipGroupIndex_;

    std::set<std::string> refusedAlways_;
    std::set<std::pair<std::string, int64_t>> refusedFor_;
    bool refuseAll_ = false;
    std::optional<size_t> refusedCall_;
    size_t refusableCount_ = 0;  // create-or-get calls so far, journaled or not
    StringPool strings_;
    std::unique_ptr<Sides> sides_;
};

// Empty when two dumps are equal; otherwise their first differing line, with
// the path of objects it sits in, for a readable test failure.
std::string DumpDifference(const std::string& expected, const std::string& actual);

}  // namespace vspl::sim

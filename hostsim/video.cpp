/*
 * Gives video tracks, their clips and a clip's format each an import facet that writes fields and
 * an export facet that reads them. A plug-in walks down from the track: CreateClip or GetClip
 * leads to a clip facet, and GetVideoFormat from there to the format. Calls are recorded before
 * the object is touched, and those that hand out a string or object can be refused with null.
 * Objects are made on the import side; the export side works on what exists.
 */
#include "hostsim/video.h"

#include "host/video.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

// Stores numbers as given; a zero or negative size or scale is not rejected.
class VideoFormatImport final : public Facet<HostVideoFormat, VideoFormat> {
public:
    explicit VideoFormatImport(VideoFormat& owner) : Facet(owner, "HostVideoFormat") {}

    // Takes as a pair what the export side reads one by one: after SetTimeBase(30000, 1001),
    // GetTimeScale answers 30000 and GetSampleSize 1001.
    void SetTimeBase(int64_t timeScale, int64_t sampleSize) override {
        Record("SetTimeBase", timeScale, sampleSize);
        owner_.timeScale = timeScale;
        owner_.sampleSize = sampleSize;
    }
    void SetPixelType(int32_t pixelType) override {
        Record("SetPixelType", pixelType);
        owner_.pixelType = pixelType;
    }
    void SetFrameSize(int32_t width, int32_t height) override {
        Record("SetFrameSize", width, height);
        owner_.width = width;
        owner_.height = height;
    }
};

class VideoFormatExport final : public Facet<HostVideoFormatSource, VideoFormat> {
public:
    explicit VideoFormatExport(VideoFormat& owner) : Facet(owner, "HostVideoFormatSource") {}

    int64_t GetTimeScale() override {
        Record("GetTimeScale");
        return owner_.timeScale;
    }
    int64_t GetSampleSize() override {
        Record("GetSampleSize");
        return owner_.sampleSize;
    }
    int32_t GetPixelType() override {
        Record("GetPixelType");
        return owner_.pixelType;
    }
    int32_t GetWidth() override {
        Record("GetWidth");
        return owner_.width;
    }
    int32_t GetHeight() override {
        Record("GetHeight");
        return owner_.height;
    }
};

// Setters are independent of each other: moving the source in point leaves the source duration and
// the start point as they were.
class VideoClipImport final : public Facet<HostVideoClip, VideoClip> {
public:
    explicit VideoClipImport(VideoClip& owner) : Facet(owner, "HostVideoClip") {}

    void SetFileID(int32_t fileId) override {
        Record("SetFileID", fileId);
        // The id is stored without looking for the file, so the clip may be described before its
        // file is added.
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
    void SetLockedInTime(bool locked) override {
        Record("SetLockedInTime", locked);
        owner_.lockedInTime = locked;
    }
    HostVideoFormat* GetVideoFormat() override {
        // Refusal comes before EnsureFormat, so that a refused call leaves the clip without a new
        // format.
        if (RecordIsRefused("GetVideoFormat")) return nullptr;
        return owner_.EnsureFormat().ImportSide();
    }
};

class VideoClipExport final : public Facet<HostVideoClipSource, VideoClip> {
public:
    explicit VideoClipExport(VideoClip& owner) : Facet(owner, "HostVideoClipSource") {}

    uint32_t GetID() override {
        Record("GetID");
        // The clip keeps a signed id while this interface answers an unsigned one. The cast keeps
        // the bits: 7 stays 7, but -1 reads as 4294967295. GetFileID converts in the same way.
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
    bool IsLockedInTime() override {
        Record("IsLockedInTime");
        return owner_.lockedInTime;
    }
    HostVideoFormatSource* GetVideoFormat() override {
        if (RecordIsRefused("GetVideoFormat")) return nullptr;
        // Passes the field as it is and makes no format, so that an export leaves the clip
        // unchanged.
        return ExportSideOf(owner_.format);
    }
};

class VideoTrackImport final : public Facet<HostVideoTrack, VideoTrack> {
public:
    explicit VideoTrackImport(VideoTrack& owner) : Facet(owner, "HostVideoTrack") {}

    void SetIndex(uint32_t index) override {
        Record("SetIndex", index);
        // VideoTrackExport has no getter for this value; it can be read back from the field
        // itself.
        owner_.index = index;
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
        owner_.name = TextOf(name);
    }
    void SetHeight(int32_t height) override {
        Record("SetHeight", height);
        owner_.height = height;
    }
    HostVideoClip* CreateClip(int32_t id) override {
        if (RecordIsRefused("CreateClip", id)) return nullptr;
        // Adds a clip at each call, even for an id already present, so clips can share an id and
        // positions follow the order of creation.
        return owner_.AddClip(id).ImportSide();
    }
};

class VideoTrackExport final : public Facet<HostVideoTrackSource, VideoTrack> {
public:
    explicit VideoTrackExport(VideoTrack& owner) : Facet(owner, "HostVideoTrackSource") {}

    uint32_t GetID() override {
        Record("GetID");
        return owner_.id;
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
    uint32_t GetClipCount() override {
        Record("GetClipCount");
        return static_cast<uint32_t>(owner_.clips.size());
    }
    HostVideoClipSource* GetClip(uint32_t position) override {
        // An out-of-range position is still recorded, because the refusal test runs first; the
        // bound then guards the index. With one clip, GetClip(0) answers its facet and GetClip(1)
        // null.
        if (RecordIsRefused("GetClip", position) || position >= owner_.clips.size()) return nullptr;
        return owner_.clips[position]->ExportSide();
    }
};

}  // namespace

// Each Sides holds the facet pair of one object. They are defined after the facet classes and
// before the constructors and destructors below, which need the complete type.
struct VideoFormat::Sides : FacetPair<VideoFormatImport, VideoFormatExport> {
    using FacetPair::FacetPair;
};
struct VideoClip::Sides : FacetPair<VideoClipImport, VideoClipExport> {
    using FacetPair::FacetPair;
};
struct VideoTrack::Sides : FacetPair<VideoTrackImport, VideoTrackExport> {
    using FacetPair::FacetPair;
};

// Builds the facets around this object, so their pointers stay good as long as the format lives.
VideoFormat::VideoFormat(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
VideoFormat::~VideoFormat() = default;
HostVideoFormat* VideoFormat::ImportSide() { return &sides_->importSide; }
HostVideoFormatSource* VideoFormat::ExportSide() { return &sides_->exportSide; }

VideoClip::VideoClip(Session& session, int32_t id) : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
VideoClip::~VideoClip() = default;
HostVideoClip* VideoClip::ImportSide() { return &sides_->importSide; }
HostVideoClipSource* VideoClip::ExportSide() { return &sides_->exportSide; }
// Stores the format in the clip's own field, so repeated GetVideoFormat calls on the import side
// write to one format.
VideoFormat& VideoClip::EnsureFormat() { return Ensure(format, session()); }

VideoTrack::VideoTrack(Session& session, uint32_t id)
    : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
VideoTrack::~VideoTrack() = default;
HostVideoTrack* VideoTrack::ImportSide() { return &sides_->importSide; }
// Gives out the address without adding a reference; the track goes on owning the facet.
HostVideoTrackSource* VideoTrack::ExportSide() { return &sides_->exportSide; }
VideoClip& VideoTrack::AddClip(int32_t id) {
    // emplace_back answers the new unique_ptr; dereferenced, it gives a clip whose address does
    // not change when the vector grows.
    return *clips.emplace_back(std::make_unique<VideoClip>(session(), id));
}

}  // namespace vspl::sim

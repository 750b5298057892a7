// Video tracks, their clips and the clips' frame formats.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

// The write side of a video track; reading goes through HostVideoTrackSource. The setters return
// nothing, so a caller gets no word on whether a value was taken.
class HostVideoTrack : public HostObject {
public:
    virtual void SetIndex(uint32_t index) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetHue(double hue) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void SetName(const char16_t* name) = 0;
    virtual void SetHeight(int32_t height) = 0;
    // The id is given here because HostVideoClip has no setter for it. Check the result for null
    // before filling the clip.
    virtual HostVideoClip* CreateClip(int32_t id) = 0;  // may be null

protected:
    // Protected and non-virtual, so code holding a HostVideoTrack pointer cannot delete the track
    // through it.
    ~HostVideoTrack() = default;
};

class HostVideoClip : public HostObject {
public:
    // Signed here, while HostVideoClipSource::GetFileID is unsigned, so a copy from one to the
    // other needs a conversion.
    virtual void SetFileID(int32_t fileId) = 0;
    virtual void SetSourceInPoint(int64_t position) = 0;
    virtual void SetSourceDuration(int64_t duration) = 0;
    virtual void SetStartPoint(int64_t position) = 0;
    virtual void SetHue(double hue) = 0;
    virtual void SetName(const char16_t* name) = 0;
    virtual void SetOffline(bool offline) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetZOrder(int32_t zOrder) = 0;
    virtual void SetLockedInTime(bool locked) = 0;
    // There is no setter for a format: the caller fetches this object and fills it in place, after
    // checking for null.
    virtual HostVideoFormat* GetVideoFormat() = 0;  // may be null

protected:
    ~HostVideoClip() = default;
};

class HostVideoFormat : public HostObject {
public:
    // Both numbers go in with one call but come back through GetTimeScale and GetSampleSize
    // separately.
    virtual void SetTimeBase(int64_t timeScale, int64_t sampleSize) = 0;
    virtual void SetPixelType(int32_t pixelType) = 0;
    virtual void SetFrameSize(int32_t width, int32_t height) = 0;

protected:
    ~HostVideoFormat() = default;
};

// Has no index getter, unlike HostTrackSource, although HostVideoTrack takes an index.
class HostVideoTrackSource : public HostObject {
public:
    virtual uint32_t GetID() = 0;
    virtual bool IsSelected() = 0;
    virtual double GetHue() = 0;
    virtual HostString* GetName() = 0;  // may be null
    virtual int32_t GetHeight() = 0;
    virtual bool IsMinimized() = 0;
    virtual uint32_t GetClipCount() = 0;
    // Takes a position, not a clip id. Any entry may be null, so a loop up to GetClipCount has to
    // check each one.
    virtual HostVideoClipSource* GetClip(uint32_t position) = 0;  // may be null

protected:
    ~HostVideoTrackSource() = default;
};

class HostVideoClipSource : public HostObject {
public:
    virtual uint32_t GetID() = 0;
    virtual uint32_t GetFileID() = 0;
    virtual int64_t GetSourceInPoint() = 0;
    virtual int64_t GetSourceDuration() = 0;
    virtual int64_t GetStartPoint() = 0;
    virtual double GetHue() = 0;
    virtual HostString* GetName() = 0;  // may be null
    virtual bool IsOffline() = 0;
    virtual bool IsSelected() = 0;
    virtual int32_t GetZOrder() = 0;
    virtual bool IsLockedInTime() = 0;
    virtual HostVideoFormatSource* GetVideoFormat() = 0;  // may be null

protected:
    ~HostVideoClipSource() = default;
};

class HostVideoFormatSource : public HostObject {
public:
    virtual int64_t GetTimeScale() = 0;
    virtual int64_t GetSampleSize() = 0;
    virtual int32_t GetPixelType() = 0;
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;

protected:
    ~HostVideoFormatSource() = default;
};

}  // namespace vspl

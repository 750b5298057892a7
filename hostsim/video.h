// Video tracks, their clips and the clips' frame formats.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"

namespace vspl::sim {

class VideoFormat final : public Object {
public:
    explicit VideoFormat(Session& session);
    ~VideoFormat();

    HostVideoFormat* ImportSide();
    HostVideoFormatSource* ExportSide();

    int64_t timeScale = 0;
    int64_t sampleSize = 0;
    int32_t pixelType = 0;
    int32_t width = 0;
    int32_t height = 0;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

class VideoClip final : public Object {
public:
    VideoClip(Session& session, int32_t id);
    ~VideoClip();

    HostVideoClip* ImportSide();
    HostVideoClipSource* ExportSide();

    VideoFormat& EnsureFormat();

    int32_t id;
    int32_t fileId = 0;
    int64_t sourceInPoint = 0;
    int64_t sourceDuration = 0;
    int64_t startPoint = 0;
    double hue = 0.0;
    std::u16string name;
    bool offline = false;
    bool selected = false;
    int32_t zOrder = 0;
    bool lockedInTime = false;
    std::unique_ptr<VideoFormat> format;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

class VideoTrack final : public Object {
public:
    VideoTrack(Session& session, uint32_t id);
    ~VideoTrack();

    HostVideoTrack* ImportSide();
    HostVideoTrackSource* ExportSide();

    VideoClip& AddClip(int32_t id);

    const uint32_t id;  // fixed when made: the session finds it by id
    uint32_t index = 0;  // set by import; the export side has no getter for it
    bool selected = false;
    double hue = 0.0;
    bool minimized = false;
    std::u16string name;
    int32_t height = 0;
    std::vector<std::unique_ptr<VideoClip>> clips;  // in the order created

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

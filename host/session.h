// The session itself: the import target and the export source.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

// Import side: the reader configures the session through it. Getters return
// borrowed pointers; null where the host has no such object.
class HostSession : public HostObject {
public:
    virtual HostMessageSink* GetMessageSink() = 0;  // may be null
    virtual void ReportProgress(int32_t step, int32_t total, int32_t reserved, int64_t reserved2) = 0;

    virtual void SetName(const char16_t* name) = 0;
    virtual void SetFormatDescription(const char16_t* text) = 0;
    virtual void SetSampleRate(int32_t rate) = 0;
    virtual void SetChannelType(uint32_t code) = 0;  // 1 mono, 2 stereo, 6 five-point-one
    virtual void SetDuration(int64_t samples) = 0;
    virtual void SetBitDepth(uint32_t bits) = 0;
    virtual HostMediaFile* AddFile(int32_t id) = 0;  // may be null

    virtual HostTrack* GetTrack(uint32_t id) = 0;  // null when the host refuses the id
    virtual HostMetronome* GetMetronome() = 0;  // may be null

    virtual void SetInputDevice(const char16_t* text) = 0;
    virtual void AddInputPort(int32_t id, const char16_t* name) = 0;
    virtual void SetOutputDevice(const char16_t* text) = 0;
    virtual void AddOutputPort(int32_t id, const char16_t* name) = 0;

    virtual HostVideoTrack* GetVideoTrack(uint32_t id) = 0;  // may be null

    virtual HostClipGroup* CreateClipGroup(uint32_t id) = 0;  // may be null

    virtual void SetSelection(int64_t start, int64_t duration) = 0;
    virtual void SetCurrentTime(int64_t position) = 0;  // the play-head
    virtual void SetViewState(int64_t horizontalStart, int64_t horizontalDuration,
                              int32_t trackControlsWidth, int32_t verticalScrollOffset) = 0;
    virtual void SetTimeFormat(int32_t code, int32_t timeCodeFrameRate, bool ntsc, bool dropFrame,
                               int32_t customFrameRate) = 0;
    virtual void SetMixingOptions(bool logarithmicPanMode, double panPower) = 0;
    virtual void SetLinkToDefaultTimeSettings(bool link) = 0;
    virtual void SetTempo(double beatsPerMinute, int32_t beatsPerBar, int32_t noteLength,
                          int32_t subdivisions) = 0;
    virtual void SetSmpteStart(int64_t position) = 0;

    virtual void SetXmpMetadata(const char16_t* packet) = 0;
    virtual HostProperties* GetProperties() = 0;  // may be null

protected:
    ~HostSession() = default;
};

// Export side: the writer queries the session through it. Returned strings
// and objects are borrowed; a caller that keeps one takes a reference.
class HostSessionSource : public HostObject {
public:
    // An object the plug-in keeps alive until its next call; nothing is called on it.
    virtual HostObject* GetHeldObject() = 0;
    virtual void GetFormatVersion(int32_t* major, int32_t* minor) = 0;
    virtual void ReportProgress(int32_t step, int32_t total, int32_t reserved, int64_t reserved2) = 0;

    virtual HostString* GetName() = 0;  // never null
    virtual uint32_t GetSampleRate() = 0;
    virtual int32_t GetChannelType() = 0;
    virtual int64_t GetDuration() = 0;
    virtual uint32_t GetBitDepth() = 0;
    virtual uint32_t GetFileCount() = 0;
    virtual HostMediaFileSource* GetFile(uint32_t index) = 0;  // may be null

    virtual uint32_t GetVideoTrackCount() = 0;
    virtual HostVideoTrackSource* GetVideoTrack(uint32_t position) = 0;  // may be null
    virtual uint32_t GetTrackCount() = 0;  // tracks other than video tracks
    virtual HostTrackSource* GetTrack(uint32_t position) = 0;  // may be null

    virtual HostString* GetInputDevice() = 0;  // may be null
    virtual uint32_t GetInputPortCount() = 0;
    virtual int32_t GetInputPortID(uint32_t position) = 0;
    virtual HostString* GetInputPortName(uint32_t position) = 0;  // may be null
    virtual HostString* GetOutputDevice() = 0;  // may be null
    virtual uint32_t GetOutputPortCount() = 0;
    virtual int32_t GetOutputPortID(uint32_t position) = 0;
    virtual HostString* GetOutputPortName(uint32_t position) = 0;  // may be null

    virtual uint32_t GetClipGroupCount() = 0;
    virtual HostClipGroupSource* GetClipGroup(uint32_t position) = 0;

    virtual void GetSelection(int64_t* start, int64_t* duration) = 0;
    virtual int64_t GetCurrentTime() = 0;
    virtual void GetViewState(int64_t* horizontalStart, int64_t* horizontalDuration,
                              int32_t* trackControlsWidth, int32_t* verticalScrollOffset) = 0;
    virtual void GetTimeFormat(int32_t* code, int32_t* timeCodeFrameRate, bool* ntsc, bool* dropFrame,
                               int32_t* customFrameRate) = 0;
    virtual void GetMixingOptions(bool* logarithmicPanMode, double* panPower) = 0;
    virtual bool GetLinkToDefaultTimeSettings() = 0;
    virtual void GetTempo(double* beatsPerMinute, int32_t* beatsPerBar, int32_t* noteLength,
                          int32_t* subdivisions) = 0;
    virtual int64_t GetSmpteStart() = 0;

    virtual HostMetronomeSource* GetMetronome() = 0;  // may be null

    virtual HostString* GetXmpMetadata() = 0;  // may be null
    virtual HostPropertiesSource* GetProperties() = 0;  // may be null

protected:
    ~HostSessionSource() = default;
};

}  // namespace vspl

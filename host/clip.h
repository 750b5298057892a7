// Audio clips with their fades, time-stretch settings and properties.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

// Carries one audio clip across the host boundary in two directions: import code fills a HostClip
// through setters, and export code reads a HostClipSource through getters. Fades, stretch,
// properties, effects rack and components are separate objects reached from the clip, as borrowed
// pointers to test for null where marked. The classes hold no data and are called through tables
// of function pointers laid out in declaration order, so inserting, removing or reordering a
// method shifts the entries after it and breaks the match with the host.
class HostClip : public HostObject {
public:
    virtual void SetFileID(int32_t fileId) = 0;
    virtual void SetSourceInPoint(int64_t position) = 0;
    virtual void SetSourceDuration(int64_t duration) = 0;
    virtual void SetStartPoint(int64_t position) = 0;
    virtual void SetHue(double hue) = 0;
    virtual void SetLooped(bool looped) = 0;
    virtual void SetName(const char16_t* name) = 0;
    virtual void SetOffline(bool offline) = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual void SetZOrder(int32_t zOrder) = 0;
    virtual void SetChannelSource(uint32_t index, int32_t sourceIndex) = 0;
    virtual void SetLockedInTime(bool locked) = 0;
    // The clip has no setter that takes a fade: import code configures the object returned here in
    // place, and null leaves nothing to configure.
    virtual HostFade* GetFadeIn() = 0;  // may be null
    virtual HostFade* GetFadeOut() = 0;  // may be null
    virtual HostClipStretch* GetStretch() = 0;  // may be null
    virtual void SetAutoCrossfade(bool automatic) = 0;
    virtual void SetCrossFadeHeadClipID(int32_t clipId) = 0;
    virtual void SetCrossFadeTailClipID(int32_t clipId) = 0;
    virtual void AddTake(int64_t sourceInPoint) = 0;
    virtual void AddEditParameter(uint32_t slotIndex, uint32_t parameterIndex) = 0;
    // Rack and component types are only forward-declared here; calling them or wrapping them in
    // HostPtr also needs host/rack.h.
    virtual HostEffectsRack* GetEffectsRack() = 0;  // may be null
    virtual HostComponent* GetGainComponent() = 0;  // may be null
    virtual HostComponent* GetMuteComponent() = 0;  // may be null
    virtual HostComponent* GetPanComponent() = 0;  // may be null
    virtual HostClipProperties* GetProperties() = 0;  // may be null

protected:
    // Written out to make it protected: the implicit destructor would be public, and delete on a
    // HostClip pointer would then compile.
    ~HostClip() = default;
};

// AddRef and Release from HostObject take table entries 0 and 1, so SetStartPoint is entry 2 and
// SetCrossFadeLinkType entry 6.
class HostFade : public HostObject {
public:
    virtual void SetStartPoint(int64_t position) = 0;
    virtual void SetEndPoint(int64_t position) = 0;
    virtual void SetType(uint32_t type) = 0;  // 0 log, 1 cosine
    virtual void SetShape(int32_t shape) = 0;
    virtual void SetCrossFadeLinkType(uint32_t linkType) = 0;  // 0 symmetric, 1 asymmetric

protected:
    ~HostFade() = default;
};

class HostClipStretch : public HostObject {
public:
    virtual void SetMode(uint32_t mode) = 0;
    virtual void SetType(uint32_t type) = 0;
    virtual void SetRatio(double ratio) = 0;
    virtual void SetPitchAdjustment(double adjustment) = 0;
    virtual void SetQuality(uint32_t quality) = 0;
    virtual void SetTransientSensitivity(int32_t sensitivity) = 0;
    virtual void SetAdaptiveWindowSize(int32_t size) = 0;
    virtual void SetPreserveFormants(bool preserve) = 0;

protected:
    ~HostClipStretch() = default;
};

class HostClipProperties : public HostObject {
public:
    virtual void SetText(const char16_t* text) = 0;

protected:
    ~HostClipProperties() = default;
};

class HostClipSource : public HostObject {
public:
    virtual uint32_t GetID() = 0;
    // Unsigned here but signed in HostClip::SetFileID, so 4294967295 handed straight over arrives
    // as -1.
    virtual uint32_t GetFileID() = 0;
    virtual int64_t GetSourceInPoint() = 0;
    virtual int64_t GetSourceDuration() = 0;
    virtual int64_t GetStartPoint() = 0;
    virtual double GetHue() = 0;
    virtual bool IsLooped() = 0;
    // The object is never null, but its GetChars() may be. The characters last only while a
    // reference is held, so keep a HostPtr while using them.
    virtual HostString* GetName() = 0;  // never null
    virtual bool IsOffline() = 0;
    virtual bool IsSelected() = 0;
    virtual int32_t GetZOrder() = 0;
    virtual uint32_t GetChannelCount() = 0;
    virtual int32_t GetChannelSource(uint32_t index) = 0;
    virtual bool IsLockedInTime() = 0;
    virtual HostFadeSource* GetFadeIn() = 0;  // may be null
    virtual HostFadeSource* GetFadeOut() = 0;  // may be null
    virtual HostClipStretchSource* GetStretch() = 0;  // may be null
    virtual int32_t GetCrossFadeHeadClipID() = 0;
    virtual int32_t GetCrossFadeTailClipID() = 0;
    virtual bool GetAutoCrossfade() = 0;
    virtual int64_t GetTakeSourceInPoint(uint32_t index) = 0;
    virtual uint32_t GetTakeCount() = 0;
    // A counted position may hold no edit parameter. Give the slot variable a marker value before
    // each GetEditParameter call: if position 0 yields slot 2 and position 1 holds none, a reused
    // variable still reads 2.
    virtual uint32_t GetEditParameterCount() = 0;
    // Leaves *slotIndex untouched when the position holds no edit parameter.
    virtual void GetEditParameter(uint32_t position, uint32_t* slotIndex, uint32_t* parameterIndex) = 0;
    virtual HostEffectsRackSource* GetEffectsRack() = 0;  // may be null
    virtual HostComponentSource* GetGainComponent() = 0;  // may be null
    virtual HostComponentSource* GetMuteComponent() = 0;  // may be null
    virtual HostComponentSource* GetPanComponent() = 0;  // may be null
    virtual HostClipPropertiesSource* GetProperties() = 0;  // may be null

protected:
    ~HostClipSource() = default;
};

class HostFadeSource : public HostObject {
public:
    virtual int64_t GetStartPoint() = 0;
    virtual int64_t GetEndPoint() = 0;
    virtual uint32_t GetType() = 0;
    virtual int32_t GetShape() = 0;
    virtual uint32_t GetCrossFadeLinkType() = 0;

protected:
    ~HostFadeSource() = default;
};

// Mirrors the setters of HostClipStretch one for one and with the same value types; a setting
// added to one class needs its partner in the other to be both read and written.
class HostClipStretchSource : public HostObject {
public:
    virtual uint32_t GetMode() = 0;
    virtual uint32_t GetType() = 0;
    virtual double GetRatio() = 0;
    virtual double GetPitchAdjustment() = 0;
    virtual uint32_t GetQuality() = 0;
    virtual int32_t GetTransientSensitivity() = 0;
    virtual int32_t GetAdaptiveWindowSize() = 0;
    virtual bool GetPreserveFormants() = 0;

protected:
    ~HostClipStretchSource() = default;
};

class HostClipPropertiesSource : public HostObject {
public:
    virtual HostString* GetText() = 0;  // never null
    virtual bool IsEmpty() = 0;

protected:
    ~HostClipPropertiesSource() = default;
};

}  // namespace vspl

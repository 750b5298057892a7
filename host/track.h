// Audio, bus, master and metronome tracks.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostTrack : public HostObject {
public:
    virtual void SetIndex(uint32_t index) = 0;
    virtual void SetKind(uint32_t kind) = 0;  // 1 audio, 2 bus, 3 master, 4 metronome
    virtual void SetSelected(bool selected) = 0;
    virtual void SetHue(double hue) = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void SetName(const char16_t* name) = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual void SetChannelType(uint32_t code) = 0;
    virtual void SetSolo(bool solo) = 0;
    virtual void SetRecordArmed(bool armed) = 0;
    virtual void SetMonitoring(bool monitoring) = 0;
    virtual void SetSoloSafe(bool soloSafe) = 0;
    virtual void SetOutputTrackID(int32_t trackId) = 0;  // -1: none
    virtual void SetInputID(int32_t inputId) = 0;  // -1: none
    virtual void SetHardwareOutputID(int32_t outputId) = 0;  // -1: none
    virtual void SetPhaseInverted(bool inverted) = 0;
    virtual void SetPreRendered(bool preRendered) = 0;
    virtual void SetSumToMono(bool sumToMono) = 0;
    virtual void SetPreRenderedFile(const char16_t* path) = 0;
    virtual HostClip* CreateClip(int32_t id) = 0;  // may be null
    virtual HostEffectsRack* GetEffectsRack() = 0;  // may be null
    virtual HostComponent* GetFaderComponent() = 0;  // may be null
    virtual HostComponent* GetMuteComponent() = 0;  // may be null
    virtual HostComponent* GetPanComponent() = 0;  // may be null
    virtual HostComponent* GetEQComponent() = 0;  // may be null
    virtual void AddEditParameter(uint32_t slotIndex, uint32_t parameterIndex) = 0;
    virtual void SetAutomationLaneOpen(bool open) = 0;
    virtual void SetAutomationMode(int32_t mode) = 0;
    virtual HostSendList* GetSendList() = 0;  // may be null
    virtual void SetVisible(bool visible) = 0;

protected:
    ~HostTrack() = default;
};

class HostTrackSource : public HostObject {
public:
    virtual uint32_t GetID() = 0;
    virtual uint32_t GetIndex() = 0;
    virtual uint32_t GetKind() = 0;
    virtual bool IsSelected() = 0;
    virtual double GetHue() = 0;
    virtual HostString* GetName() = 0;  // may be null
    virtual int32_t GetHeight() = 0;
    virtual bool IsMinimized() = 0;
    virtual uint32_t GetChannelType() = 0;
    virtual bool IsSolo() = 0;
    virtual bool IsRecordArmed() = 0;
    virtual bool IsMonitoring() = 0;
    virtual bool IsSoloSafe() = 0;
    virtual int32_t GetOutputTrackID() = 0;
    virtual int32_t GetInputID() = 0;
    virtual int32_t GetHardwareOutputID() = 0;
    virtual bool IsPhaseInverted() = 0;
    virtual bool IsPreRendered() = 0;
    virtual bool IsSumToMono() = 0;
    virtual HostString* GetPreRenderedFile() = 0;  // may be null
    virtual uint32_t GetClipCount() = 0;
    virtual HostClipSource* GetClip(uint32_t position) = 0;  // may be null
    virtual HostEffectsRackSource* GetEffectsRack() = 0;  // may be null
    virtual HostComponentSource* GetFaderComponent() = 0;  // may be null
    virtual HostComponentSource* GetMuteComponent() = 0;  // may be null
    virtual HostComponentSource* GetPanComponent() = 0;  // may be null
    virtual HostComponentSource* GetEQComponent() = 0;  // may be null
    virtual uint32_t GetEditParameterCount() = 0;
    // Leaves *slotIndex untouched when the position holds no edit parameter.
    virtual void GetEditParameter(uint32_t position, uint32_t* slotIndex, uint32_t* parameterIndex) = 0;
    virtual bool IsAutomationLaneOpen() = 0;
    virtual int32_t GetAutomationMode() = 0;
    virtual HostSendListSource* GetSendList() = 0;  // may be null
    virtual bool IsVisible() = 0;

protected:
    ~HostTrackSource() = default;
};

}  // namespace vspl

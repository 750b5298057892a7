// Effects racks, their slots, and the components that every part of the
// session (racks, slots, tracks, clips, sends) carries.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostEffectsRack : public HostObject {
public:
    virtual HostComponent* GetMixComponent() = 0;  // may be null
    virtual HostComponent* GetInputComponent() = 0;  // may be null
    virtual HostComponent* GetOutputComponent() = 0;  // may be null
    virtual void SetPreFader(bool preFader) = 0;
    virtual HostRackSlot* AddSlot() = 0;  // a new slot, or null

protected:
    ~HostEffectsRack() = default;
};

class HostRackSlot : public HostObject {
public:
    virtual void SetSlotIndex(uint32_t index) = 0;
    virtual void SetBypassed(bool bypassed) = 0;
    virtual HostComponent* GetComponent() = 0;  // may be null
    virtual void AddInputChannel(int32_t index, int32_t sourceIndex) = 0;
    virtual void AddOutputChannel(int32_t index, int32_t sourceIndex) = 0;
    virtual void SetSideChainChannels(uint32_t channels) = 0;

protected:
    ~HostRackSlot() = default;
};

class HostComponent : public HostObject {
public:
    virtual void SetComponentID(const char16_t* id) = 0;
    virtual void SetName(const char16_t* name) = 0;
    virtual void SetParameterValue(uint32_t index, float value) = 0;
    virtual void SetParameterName(uint32_t index, const char16_t* name) = 0;
    virtual HostParameterKeyframes* GetParameterKeyframes(uint32_t index) = 0;  // may be null
    virtual void SetPresetChunk(const uint8_t* data, uint32_t size) = 0;  // data valid during the call
    virtual void SetEditorVisible(bool visible) = 0;
    virtual void SetEditorRect(int32_t left, int32_t top, int32_t width, int32_t height) = 0;
    virtual void SetPowered(bool powered) = 0;
    virtual void SetParameterSafeDuringWrite(uint32_t index, bool safe) = 0;
    virtual void SetComponentGuid(const char16_t* guid) = 0;

protected:
    ~HostComponent() = default;
};

class HostEffectsRackSource : public HostObject {
public:
    virtual HostComponentSource* GetMixComponent() = 0;  // may be null
    virtual HostComponentSource* GetInputComponent() = 0;  // may be null
    virtual HostComponentSource* GetOutputComponent() = 0;  // may be null
    virtual bool IsPreFader() = 0;
    virtual uint32_t GetSlotCount() = 0;
    virtual uint32_t GetSlotIndex(uint32_t position) = 0;  // the slot's own index
    virtual HostRackSlotSource* GetSlot(uint32_t position) = 0;  // never null below the count

protected:
    ~HostEffectsRackSource() = default;
};

class HostRackSlotSource : public HostObject {
public:
    virtual bool IsBypassed() = 0;
    virtual HostComponentSource* GetComponent() = 0;  // never null
    virtual uint32_t GetInputChannelCount() = 0;
    virtual void GetInputChannel(uint32_t position, int32_t* index, int32_t* sourceIndex) = 0;
    virtual uint32_t GetOutputChannelCount() = 0;
    virtual void GetOutputChannel(uint32_t position, int32_t* index, int32_t* sourceIndex) = 0;
    virtual uint32_t GetSideChainChannels() = 0;

protected:
    ~HostRackSlotSource() = default;
};

class HostComponentSource : public HostObject {
public:
    virtual HostString* GetComponentID() = 0;  // never null
    virtual HostString* GetName() = 0;  // never null
    virtual uint32_t GetParameterCount() = 0;
    // False for a parameter that is not to be written.
    virtual bool GetParameterValue(uint32_t index, float* value) = 0;
    virtual HostString* GetParameterName(uint32_t index) = 0;  // never null
    virtual HostParameterKeyframesSource* GetParameterKeyframes(uint32_t index) = 0;  // may be null
    virtual uint32_t GetPresetChunkSize() = 0;  // bytes
    // Fills a buffer of GetPresetChunkSize() bytes; true when it did.
    virtual bool GetPresetChunk(uint8_t* buffer) = 0;
    virtual bool IsEditorVisible() = 0;
    virtual void GetEditorRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) = 0;
    virtual bool IsPowered() = 0;
    virtual bool IsParameterSafeDuringWrite(uint32_t index) = 0;
    virtual HostString* GetComponentGuid() = 0;  // never null

protected:
    ~HostComponentSource() = default;
};

}  // namespace vspl

// A track's send list and its slots.
#pragma once

#include "host/fwd.h"
#include "host/host_ptr.h"

namespace vspl {

class HostSendList : public HostObject {
public:
    virtual HostSendSlot* AddSlot() = 0;  // a new slot, or null

protected:
    ~HostSendList() = default;
};

class HostSendSlot : public HostObject {
public:
    virtual void SetSlotIndex(uint32_t index) = 0;
    virtual void SetOutputID(int32_t outputId) = 0;
    virtual void SetPreFader(bool preFader) = 0;
    virtual HostComponent* GetSendComponent() = 0;  // may be null
    virtual HostComponent* GetPanComponent() = 0;  // may be null
    virtual void SetDestComponentIndex(int32_t index) = 0;

protected:
    ~HostSendSlot() = default;
};

class HostSendListSource : public HostObject {
public:
    virtual uint32_t GetSlotCount() = 0;
    virtual HostSendSlotSource* GetSlot(uint32_t position) = 0;  // may be null

protected:
    ~HostSendListSource() = default;
};

class HostSendSlotSource : public HostObject {
public:
    virtual uint32_t GetSlotIndex() = 0;
    virtual int32_t GetOutputID() = 0;
    virtual bool IsPreFader() = 0;
    virtual HostComponentSource* GetSendComponent() = 0;  // may be null
    virtual HostComponentSource* GetPanComponent() = 0;  // may be null
    virtual int32_t GetDestComponentIndex() = 0;  // negative: none

protected:
    ~HostSendSlotSource() = default;
};

}  // namespace vspl

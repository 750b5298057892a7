#include "format/sends.h"

#include "format/racks.h"
#include "host/track.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

bool WriteSendSlot(const WriteContext& out, HostSendSlotSource& slot) {
    const uint32_t slotIndex = slot.GetSlotIndex();
    const int32_t outputId = slot.GetOutputID();
    const int32_t destComponentIndex = slot.GetDestComponentIndex();
    const bool preFader = slot.IsPreFader();
    AttributeMap attributes{{u"slotIndex", FormatUInt32(slotIndex)},
                            {u"sendOutputID", FormatInt32(outputId)},
                            {u"preFader", FormatBool(preFader)}};
    if (destComponentIndex >= 0) attributes[u"destCompIndex"] = FormatInt32(destComponentIndex);
    return out.xml.StartElement(u"sendSlot", attributes) &&
           WriteComponent(out, u"sendComponent", HostPtr<HostComponentSource>(slot.GetSendComponent())) &&
           WriteComponent(out, u"sendPan", HostPtr<HostComponentSource>(slot.GetPanComponent())) &&
           out.xml.EndElement();
}

}  // namespace

void StartSendList(ReaderContext& context, const AttributeMap&) {
    AreaState& area = context.area;
    area.currentSendList.Reset(area.currentTrack ? area.currentTrack->GetSendList() : nullptr);
}

// A slot without `slotIndex` is not added; its content is read against no slot.
void StartSendSlot(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    area.currentSendSlot.Reset();
    const String* slotIndexText = FindAttribute(attributes, u"slotIndex");
    if (!slotIndexText || !area.currentSendList) return;
    uint32_t slotIndex = 0;
    ParseUInt32(*slotIndexText, slotIndex);
    area.currentSendSlot.Reset(area.currentSendList->AddSlot());
    if (!area.currentSendSlot) return;
    HostSendSlot& slot = *area.currentSendSlot;
    slot.SetSlotIndex(slotIndex);
    if (const String* value = FindAttribute(attributes, u"sendOutputID")) {
        int32_t outputId = 0;
        ParseInt32(*value, outputId);
        slot.SetOutputID(outputId);
    }
    if (const String* value = FindAttribute(attributes, u"preFader")) slot.SetPreFader(ParseStrictBool(*value));
    if (const String* value = FindAttribute(attributes, u"destCompIndex")) {
        int32_t index = 0;
        ParseInt32(*value, index);
        slot.SetDestComponentIndex(index);
    }
}

void EndSendSlot(ReaderContext& context) { context.area.currentSendSlot.Reset(); }

void StartSendComponent(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    HostComponent* component = nullptr;
    const String* id = FindAttribute(attributes, u"id");
    if (id && area.currentSendSlot) {
        if (*id == u"sendComponent"sv) {
            component = area.currentSendSlot->GetSendComponent();
        } else if (*id == u"sendPan"sv) {
            component = area.currentSendSlot->GetPanComponent();
        }
    }
    area.currentComponent.Reset(component);
    ReadComponentAttributes(context, attributes);
}

// Send components take no derived power.
void EndSendComponent(ReaderContext& context) {
    AreaState& area = context.area;
    area.currentComponent.Reset();
    area.parameterValues.clear();
    area.derivePower = false;
}

// A position the host gives no slot for is passed over.
bool WriteSendList(const WriteContext& out, HostPtr<HostSendListSource> sendList) {
    if (!sendList) return true;
    const uint32_t count = sendList->GetSlotCount();
    if (count == 0) return true;
    if (!out.xml.StartElement(u"sendList", {})) return false;
    for (uint32_t position = 0; position < count; ++position) {
        const HostPtr<HostSendSlotSource> slot(sendList->GetSlot(position));
        if (slot && !WriteSendSlot(out, *slot)) return false;
    }
    return out.xml.EndElement();
}

}  // namespace vspl

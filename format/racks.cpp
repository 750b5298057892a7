/*
 * Reads and writes effects racks, their slots and components with parameters. Reading follows the
 * elements: a rack start selects the current rack, a slot start adds a slot to it, a component
 * start selects the current component, and the parameters, channels and preset data that follow go
 * to the selected object. The selection lives in the shared area state, so calls must come in
 * element order. Parameter values are also collected there, because the end of a component may
 * derive its power from them. Writing nests the same elements and stops at the first failed write.
 */
#include "format/racks.h"

#include <vector>

#include "format/automation.h"
#include "host/clip.h"
#include "host/track.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

// Passed to the host for a slot element without `slotIndex`, so that it is not mistaken for slot
// 0.
constexpr uint32_t kNoSlotIndex = 0xFFFFFFFF;
constexpr float kDefaultParameterValue = 0.0f;

// Only the power rule reads the value list, and it needs the highest index
// read; values of indices beyond this bound stay out of the list so that a
// huge index does not ask for a huge list.
constexpr size_t kParameterValueLimit = 65536;

// Indices may come in any order and with gaps: index 3 on an empty list makes four entries, the
// first three 0.0, and a repeated index overwrites its entry. The last entry therefore belongs to
// the highest index stored, which EndComponent relies on.
void RememberParameterValue(AreaState& area, uint32_t index, float value) {
    if (index >= kParameterValueLimit) return;
    if (area.parameterValues.size() <= index) area.parameterValues.resize(size_t{index} + 1, 0.0f);
    area.parameterValues[index] = value;
}

// The rack of the element's owner becomes the current rack; without one the
// rack's attributes and slots are ignored.
void StartRack(ReaderContext& context, const AttributeMap& attributes, HostEffectsRack* rack) {
    AreaState& area = context.area;
    // Replaced even by null, so that the slots of a rack without an owner do not end up in the
    // rack read before it.
    area.currentRack.Reset(rack);
    if (!area.currentRack) return;
    const String* preFader = FindAttribute(attributes, u"preFader");
    area.currentRack->SetPreFader(preFader ? ParseStrictBool(*preFader) : true);
}

// The zeros count on both sides: a rectangle the component leaves unfilled is written as no
// attributes, and an attribute missing on reading becomes 0.
struct EditorRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The four editor attributes, only for a rectangle with an area.
void AddEditorAttributes(HostComponentSource& component, AttributeMap& attributes) {
    EditorRect rect;
    component.GetEditorRect(&rect.left, &rect.top, &rect.width, &rect.height);
    // One zero dimension is enough: a rectangle of 300 by 0 writes none of the four attributes,
    // not even its position.
    if (rect.width == 0 || rect.height == 0) return;
    attributes[u"editorLeft"] = FormatInt32(rect.left);
    attributes[u"editorTop"] = FormatInt32(rect.top);
    attributes[u"editorWidth"] = FormatInt32(rect.width);
    attributes[u"editorHeight"] = FormatInt32(rect.height);
}

// With `alwaysName` an empty name is still written as an attribute; slot components ask for this,
// while WriteComponent leaves empty names out.
bool WriteParameters(const WriteContext& out, HostComponentSource& component, bool alwaysName) {
    const uint32_t count = component.GetParameterCount();
    for (uint32_t index = 0; index < count; ++index) {
        float value = 0.0f;
        // A parameter without a value is skipped, but the others keep their host index. If
        // parameter 1 of three fails, the file has indices 0 and 2, and reading still reaches the
        // right ones.
        if (!component.GetParameterValue(index, &value)) continue;
        AttributeMap attributes{{u"index", FormatUInt32(index)}, {u"parameterValue", FormatFloat(value, kDefaultParameterValue)}};
        const String name = CopyText(component.GetParameterName(index));
        if (alwaysName || !name.empty()) attributes[u"name"] = name;
        if (component.IsParameterSafeDuringWrite(index)) attributes[u"safeDuringWrite"] = u"true";
        if (!out.xml.StartElement(u"parameter", attributes)) return false;
        // Keyframes are nested inside the open `parameter` element, so they have to be written
        // before it is closed.
        const HostPtr<HostParameterKeyframesSource> keyframes(component.GetParameterKeyframes(index));
        if (keyframes && !WriteKeyframes(out, keyframes)) return false;
        if (!out.xml.EndElement()) return false;
    }
    return true;
}

using ChannelGetter = void (HostRackSlotSource::*)(uint32_t, int32_t*, int32_t*);

// Serves both directions: the caller passes the channel count together with the slot getter that
// matches it. A count of zero writes no `channelMap` at all, rather than an empty one.
bool WriteChannelMap(const WriteContext& out, HostRackSlotSource& slot, const char16_t* direction, uint32_t count,
                     ChannelGetter getChannel) {
    if (count == 0) return true;
    if (!out.xml.StartElement(u"channelMap", {{u"direction", direction}})) return false;
    for (uint32_t position = 0; position < count; ++position) {
        int32_t index = 0;
        int32_t sourceIndex = 0;
        (slot.*getChannel)(position, &index, &sourceIndex);
        if (!WriteEmptyElement(out, u"channel",
                               {{u"index", FormatInt32(index)}, {u"sourceIndex", FormatInt32(sourceIndex)}}))
            return false;
    }
    return out.xml.EndElement();
}

// A chunk that cannot be fetched or encoded is left out.
bool WritePresetChunk(const WriteContext& out, HostComponentSource& component) {
    const uint32_t size = component.GetPresetChunkSize();
    if (size == 0) return true;
    // GetPresetChunk is given no length, so the buffer must have the size the component reported
    // just before.
    std::vector<uint8_t> chunk(size);
    if (!component.GetPresetChunk(chunk.data())) return true;
    const String text = EncodeBinary(chunk);
    if (text.empty()) return true;
    // The reader does not trim this text, so nothing may be added around the encoded data.
    return out.xml.StartElement(u"presetChunkData", {}) && out.xml.AddCData(text) && out.xml.EndElement();
}

// The slot's `powered` stands for the component's power, so the component
// has neither `id` nor `powered`.
bool WriteSlotComponent(const WriteContext& out, HostRackSlotSource& slot, HostComponentSource& component,
                        AttributeMap attributes) {
    if (component.IsEditorVisible()) attributes[u"editorVisible"] = u"true";
    AddEditorAttributes(component, attributes);
    if (!out.xml.StartElement(u"component", attributes)) return false;
    // The reader applies children as they arrive, so this order gives the host the preset chunk
    // first and the single parameter values after it.
    return WriteChannelMap(out, slot, u"input", slot.GetInputChannelCount(), &HostRackSlotSource::GetInputChannel) &&
           WriteChannelMap(out, slot, u"output", slot.GetOutputChannelCount(),
                           &HostRackSlotSource::GetOutputChannel) &&
           WritePresetChunk(out, component) && WriteParameters(out, component, true) && out.xml.EndElement();
}

// A position the host gives no slot for is passed over; a slot without a
// component is written without its `component` child.
bool WriteSlot(const WriteContext& out, HostEffectsRackSource& rack, uint32_t position) {
    const HostPtr<HostRackSlotSource> slot(rack.GetSlot(position));
    if (!slot) return true;
    const HostPtr<HostComponentSource> component(slot->GetComponent());
    AttributeMap componentAttributes;
    if (component) {
        componentAttributes = {{u"componentGuid", CopyText(component->GetComponentGuid())},
                               {u"componentID", CopyText(component->GetComponentID())},
                               {u"name", CopyText(component->GetName())}};
    }
    // `powered` is the inverse of the host's bypass flag, and StartSlot inverts it back.
    // `position` only counts through the rack; the index written is the one the rack reports for
    // that position.
    AttributeMap attributes{{u"slotIndex", FormatUInt32(rack.GetSlotIndex(position))},
                            {u"powered", FormatBool(!slot->IsBypassed())}};
    // Zero is left out, and the reader then does not set a channel count.
    const uint32_t sideChainChannels = slot->GetSideChainChannels();
    if (sideChainChannels != 0) attributes[u"sideChainChannels"] = FormatUInt32(sideChainChannels);
    if (!out.xml.StartElement(u"slot", attributes)) return false;
    if (component && !WriteSlotComponent(out, *slot, *component, std::move(componentAttributes))) return false;
    return out.xml.EndElement();
}

}  // namespace

// The track must be current before its rack starts; having no track takes the same path as a track
// that returns no rack.
void StartTrackRack(ReaderContext& context, const AttributeMap& attributes) {
    HostTrack* track = context.area.currentTrack.Get();
    StartRack(context, attributes, track ? track->GetEffectsRack() : nullptr);
}

// Clip and track racks share the one current rack, so the slots that follow go to whichever rack
// started last.
void StartClipRack(ReaderContext& context, const AttributeMap& attributes) {
    HostClip* clip = context.area.currentClip.Get();
    StartRack(context, attributes, clip ? clip->GetEffectsRack() : nullptr);
}

// Without a rack the element is read against no component.
void StartRackComponent(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    HostComponent* component = nullptr;
    const String* id = FindAttribute(attributes, u"id");
    if (id && area.currentRack) {
        HostEffectsRack& rack = *area.currentRack;
        if (*id == u"rackMix"sv) {
            component = rack.GetMixComponent();
        } else if (*id == u"rackInput"sv) {
            component = rack.GetInputComponent();
        } else if (*id == u"rackOutput"sv) {
            component = rack.GetOutputComponent();
        }
    }
    // Reset even when the id is missing or unknown, so that the attributes and parameters of such
    // a component cannot reach the one selected before. It has to precede the attribute reading,
    // which works on the current component.
    area.currentComponent.Reset(component);
    ReadComponentAttributes(context, attributes);
}

void StartSlot(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    // Every `slot` element read under a rack asks it for a new slot; a refused one leaves no
    // current slot, and the component and channels inside it then find no target.
    area.currentSlot.Reset(area.currentRack ? area.currentRack->AddSlot() : nullptr);
    if (!area.currentSlot) return;
    HostRackSlot& slot = *area.currentSlot;
    uint32_t slotIndex = kNoSlotIndex;
    if (const String* value = FindAttribute(attributes, u"slotIndex")) ParseUInt32(*value, slotIndex);
    slot.SetSlotIndex(slotIndex);
    const String* powered = FindAttribute(attributes, u"powered");
    // A slot without `powered` is left active; only a value that parses as false bypasses it.
    slot.SetBypassed(powered && !ParseStrictBool(*powered));
    if (const String* value = FindAttribute(attributes, u"sideChainChannels")) {
        uint32_t channels = 0;
        ParseUInt32(*value, channels);
        slot.SetSideChainChannels(channels);
    }
}

// Once the slot is let go, a stray channel element finds no slot and is ignored.
void EndSlot(ReaderContext& context) { context.area.currentSlot.Reset(); }

void StartSlotComponent(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    // The component comes from the slot itself, so the slot must have been started first; the
    // attributes read next then give it its GUID and ID.
    area.currentComponent.Reset(area.currentSlot ? area.currentSlot->GetComponent() : nullptr);
    ReadComponentAttributes(context, attributes);
}

// A slot component's power is its slot's, so the power rule does not apply.
void EndSlotComponent(ReaderContext& context) {
    AreaState& area = context.area;
    area.currentComponent.Reset();
    area.parameterValues.clear();
    area.derivePower = false;
}

// The text is taken as it is: the encoded form has no surrounding space to trim.
void EndPresetChunkData(ReaderContext& context) {
    if (context.text.empty()) return;
    std::vector<uint8_t> chunk;
    // Text that cannot be decoded, or that decodes to no bytes, leaves the component's preset as
    // it was.
    if (!DecodeBinary(context.text, chunk) || chunk.empty()) return;
    if (context.area.currentComponent)
        context.area.currentComponent->SetPresetChunk(chunk.data(), static_cast<uint32_t>(chunk.size()));
}

// Without a component the value still feeds the power rule.
void StartParameter(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    uint32_t index = 0;
    float value = kDefaultParameterValue;
    String name;
    bool safeDuringWrite = false;
    // The host calls below all need the index, so every attribute is gathered before the first of
    // them. An element without `index` counts as parameter 0.
    for (const auto& [attribute, text] : attributes) {
        if (attribute == u"index"sv) {
            ParseUInt32(text, index);
        } else if (attribute == u"parameterValue"sv) {
            value = ParseFloat(text);
        } else if (attribute == u"name"sv) {
            name = text;
        } else if (attribute == u"safeDuringWrite"sv) {
            safeDuringWrite = ParseStrictBool(text);
        }
    }
    // Stored with or without a component, so it names the `parameter` element started last.
    area.parameterIndex = index;
    if (area.currentComponent) {
        HostComponent& component = *area.currentComponent;
        component.SetParameterValue(index, value);
        component.SetParameterName(index, name.c_str());
        // The flag is only raised here: a missing or false attribute leaves the host's setting
        // unchanged.
        if (safeDuringWrite) component.SetParameterSafeDuringWrite(index, true);
    }
    RememberParameterValue(area, index, value);
}

void StartComponentChannelMap(ReaderContext& context, const AttributeMap& attributes) {
    const String* direction = FindAttribute(attributes, u"direction");
    // A missing direction, or one other than "input", counts as output. The choice holds for the
    // channels that follow, until the next channel map starts.
    context.area.inputChannelMap = direction && *direction == u"input"sv;
}

// Channels belong to the slot, not to its component.
void StartComponentChannel(ReaderContext& context, const AttributeMap& attributes) {
    int32_t index = 0;
    int32_t sourceIndex = 0;
    if (const String* value = FindAttribute(attributes, u"index")) ParseInt32(*value, index);
    if (const String* value = FindAttribute(attributes, u"sourceIndex")) ParseInt32(*value, sourceIndex);
    AreaState& area = context.area;
    if (!area.currentSlot) return;
    if (area.inputChannelMap) {
        area.currentSlot->AddInputChannel(index, sourceIndex);
    } else {
        area.currentSlot->AddOutputChannel(index, sourceIndex);
    }
}

void ReadComponentAttributes(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    // Cleared before the check for a component, so that values left by an earlier one cannot
    // decide a later one's power. As derived power is switched off here as well, a context that
    // wants it must ask for it after this call.
    area.parameterValues.clear();
    area.derivePower = false;
    if (!area.currentComponent) return;
    HostComponent& component = *area.currentComponent;
    component.SetComponentGuid(AttributeText(attributes, u"componentGuid").c_str());
    component.SetComponentID(AttributeText(attributes, u"componentID").c_str());
    component.SetName(AttributeText(attributes, u"name").c_str());
    // A skipped reset without a component does no harm, since EndComponent tests for the component
    // before it consults this flag.
    area.poweredGiven = false;
    if (const String* powered = FindAttribute(attributes, u"powered")) {
        component.SetPowered(ParseStrictBool(*powered));
        // Set for a false value too: an explicit `powered` of either kind rules out derived power.
        area.poweredGiven = true;
    }
    const String* visible = FindAttribute(attributes, u"editorVisible");
    // The rectangle is passed on even when attributes are missing, so a component written without
    // the four of them reads back with zeros.
    EditorRect rect;
    if (const String* value = FindAttribute(attributes, u"editorLeft")) ParseInt32(*value, rect.left);
    if (const String* value = FindAttribute(attributes, u"editorTop")) ParseInt32(*value, rect.top);
    if (const String* value = FindAttribute(attributes, u"editorWidth")) ParseInt32(*value, rect.width);
    if (const String* value = FindAttribute(attributes, u"editorHeight")) ParseInt32(*value, rect.height);
    component.SetEditorVisible(visible && ParseStrictBool(*visible));
    component.SetEditorRect(rect.left, rect.top, rect.width, rect.height);
}

// A component whose context asked for derived power and that carried no
// `powered` is powered when its highest parameter read is at least half.
void EndComponent(ReaderContext& context) {
    AreaState& area = context.area;
    // Highest means by index, not by position in the file: parameter 0 at 1.0 and parameter 2 at
    // 0.3 give the list 1.0, 0.0, 0.3, and the last entry is below 0.5, so the component is
    // unpowered. With no parameter read, the host's own power state stays. The test must run
    // before the component and the list are let go below.
    if (area.currentComponent && area.derivePower && !area.poweredGiven && !area.parameterValues.empty())
        area.currentComponent->SetPowered(area.parameterValues.back() >= 0.5f);
    area.derivePower = false;
    area.currentComponent.Reset();
    area.parameterValues.clear();
}

bool WriteRack(const WriteContext& out, HostPtr<HostEffectsRackSource> rack) {
    if (!rack) return true;
    const bool preFader = rack->IsPreFader();
    const uint32_t slotCount = rack->GetSlotCount();
    if (!out.xml.StartElement(u"effectsRack", {{u"preFader", FormatBool(preFader)}})) return false;
    // The ids must match the strings StartRackComponent compares with, since they alone tell the
    // three components apart on reading.
    if (!WriteComponent(out, u"rackMix", HostPtr<HostComponentSource>(rack->GetMixComponent())) ||
        !WriteComponent(out, u"rackInput", HostPtr<HostComponentSource>(rack->GetInputComponent())) ||
        !WriteComponent(out, u"rackOutput", HostPtr<HostComponentSource>(rack->GetOutputComponent())))
        return false;
    for (uint32_t position = 0; position < slotCount; ++position) {
        if (!WriteSlot(out, *rack, position)) return false;
    }
    return out.xml.EndElement();
}

// Unlike a slot's component, this one always carries `powered`, so reading it back never falls to
// the derived rule. Empty texts are left out instead of being written as empty attributes, and
// neither channel maps nor a preset chunk are written.
bool WriteComponent(const WriteContext& out, const String& id, HostPtr<HostComponentSource> component) {
    if (!component) return true;
    AttributeMap attributes;
    if (!id.empty()) attributes[u"id"] = id;
    const String guid = CopyText(component->GetComponentGuid());
    if (!guid.empty()) attributes[u"componentGuid"] = guid;
    const String componentId = CopyText(component->GetComponentID());
    if (!componentId.empty()) attributes[u"componentID"] = componentId;
    const String name = CopyText(component->GetName());
    if (!name.empty()) attributes[u"name"] = name;
    if (component->IsEditorVisible()) attributes[u"editorVisible"] = u"true";
    attributes[u"powered"] = FormatBool(component->IsPowered());
    AddEditorAttributes(*component, attributes);
    return out.xml.StartElement(u"component", attributes) && WriteParameters(out, *component, false) &&
           out.xml.EndElement();
}

}  // namespace vspl

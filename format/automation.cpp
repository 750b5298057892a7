/*
 * Moves keyframe lists and edit parameters between document elements and host objects. On reading,
 * StartParameterKeyframes fetches the list of the parameter at area.parameterIndex and keeps it in
 * the shared AreaState, so it has to run before the StartParameterKeyframe calls that fill that
 * list. The edit parameter handlers add to the current track or clip instead. The writers report a
 * failed write by returning false at once, with later output left undone.
 */
#include "format/automation.h"

#include "host/clip.h"
#include "host/rack.h"
#include "host/track.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

// The value WriteEditParameters in the header takes as "no slot index" and skips; the two must
// stay equal.
constexpr uint32_t kNoSlotIndex = 0xFFFFFFFF;
constexpr float kDefaultKeyframeValue = 0.0f;

struct EditParameter {
    uint32_t slotIndex = kNoSlotIndex;
    uint32_t parameterIndex = 0;
};

// The two attributes are looked up independently. Without slotIndex the host is still called, with
// kNoSlotIndex; without parameterIndex it gets 0.
EditParameter ReadEditParameter(const AttributeMap& attributes) {
    EditParameter parameter;
    if (const String* value = FindAttribute(attributes, u"slotIndex")) ParseUInt32(*value, parameter.slotIndex);
    if (const String* value = FindAttribute(attributes, u"parameterIndex"))
        ParseUInt32(*value, parameter.parameterIndex);
    return parameter;
}

}  // namespace

// The list of the enclosing parameter of the current component. An element
// without attributes leaves the spline setting as the host has it.
void StartParameterKeyframes(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    HostComponent* component = area.currentComponent.Get();
    // Without a current component the list becomes null rather than staying at the previous
    // parameter's, so the keyframes that follow are dropped instead of landing there.
    area.currentKeyframes.Reset(component ? component->GetParameterKeyframes(area.parameterIndex) : nullptr);
    if (!area.currentKeyframes || attributes.empty()) return;
    const String* enableSplines = FindAttribute(attributes, u"enableSplines");
    // Once the element has some attribute, a missing enableSplines counts as false and overrides
    // the host's setting.
    area.currentKeyframes->SetEnableSplines(enableSplines && ParseBool(*enableSplines));
}

void StartParameterKeyframe(ReaderContext& context, const AttributeMap& attributes) {
    float value = kDefaultKeyframeValue;
    int64_t sampleOffset = 0;
    bool hold = false;
    bool selected = false;
    for (const auto& [name, text] : attributes) {
        if (name == u"value"sv) {
            value = ParseFloat(text);
        } else if (name == u"sampleOffset"sv) {
            ParseInt64(text, sampleOffset);
        } else if (name == u"type"sv) {
            // Every word but "hold" means linear, which is also the result when the attribute is
            // absent.
            hold = text == u"hold"sv;
        } else if (name == u"select"sv) {
            selected = ParseBool(text);
        }
    }
    // Added only after the loop, so the order of the attributes does not matter.
    if (context.area.currentKeyframes) context.area.currentKeyframes->AddKeyframe(value, sampleOffset, hold, selected);
}

void StartTrackEditParameter(ReaderContext& context, const AttributeMap& attributes) {
    const EditParameter parameter = ReadEditParameter(attributes);
    if (context.area.currentTrack)
        context.area.currentTrack->AddEditParameter(parameter.slotIndex, parameter.parameterIndex);
}

void StartClipEditParameter(ReaderContext& context, const AttributeMap& attributes) {
    const EditParameter parameter = ReadEditParameter(attributes);
    if (context.area.currentClip)
        context.area.currentClip->AddEditParameter(parameter.slotIndex, parameter.parameterIndex);
}

// A list without keyframes is written only to keep its splines enabled.
bool WriteKeyframes(const WriteContext& out, HostPtr<HostParameterKeyframesSource> keyframes) {
    if (!keyframes) return true;
    const uint32_t count = keyframes->GetKeyframeCount();
    const bool enableSplines = keyframes->GetEnableSplines();
    if (count == 0 && !enableSplines) return true;
    if (!out.xml.StartElement(u"parameterKeyframes", {{u"enableSplines", FormatBool(enableSplines)}})) return false;
    for (uint32_t position = 0; position < count; ++position) {
        // Preset on each pass, so nothing carries over from the previous keyframe if the host
        // leaves a value unfilled.
        float value = 0.0f;
        int64_t sampleOffset = 0;
        bool hold = false;
        bool selected = false;
        keyframes->GetKeyframe(position, &value, &sampleOffset, &hold, &selected);
        const AttributeMap attributes{{u"sampleOffset", FormatInt64(sampleOffset)},
                                      {u"type", hold ? u"hold" : u"linear"},
                                      {u"value", FormatFloat(value, kDefaultKeyframeValue)},
                                      {u"select", FormatBool(selected)}};
        if (!WriteEmptyElement(out, u"parameterKeyframe", attributes)) return false;
    }
    return out.xml.EndElement();
}

// Writes any slot index it is given; leaving out the marker value is up to the caller.
bool WriteEditParameter(const WriteContext& out, uint32_t slotIndex, uint32_t parameterIndex) {
    return WriteEmptyElement(out, u"editParameter",
                             {{u"slotIndex", FormatUInt32(slotIndex)}, {u"parameterIndex", FormatUInt32(parameterIndex)}});
}

}  // namespace vspl

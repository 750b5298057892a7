/*
 * Reads and writes groups of clips, each a hue, an id, a name and a list of track and clip id
 * pairs. On reading, the group made by StartClipGroup stays in the shared AreaState while
 * StartClipGroupItem adds members, until EndClipGroup names it and lets it go. WriteClipGroups
 * produces the same structure from the host's session.
 */
#include "format/clip_groups.h"

#include "host/clip_group.h"
#include "serializer/reader_context.h"

namespace vspl {
namespace {

constexpr double kDefaultHue = 0.0;

bool WriteClipGroup(const WriteContext& out, HostClipGroupSource& group) {
    const uint32_t id = group.GetID();
    const double hue = group.GetHue();
    if (!out.xml.StartElement(u"clipGroup", {{u"hue", FormatDouble(hue, kDefaultHue)}, {u"id", FormatUInt32(id)}})) return false;
    const String name = CopyText(group.GetName());
    // The name element is written even when the name is empty; only its text is left out.
    if (!out.xml.StartElement(u"name", {})) return false;
    if (!name.empty() && !out.xml.AddText(name)) return false;
    if (!out.xml.EndElement()) return false;
    const uint32_t count = group.GetItemCount();
    for (uint32_t position = 0; position < count; ++position) {
        uint32_t trackId = 0;
        uint32_t clipId = 0;
        group.GetItem(position, &trackId, &clipId);
        const AttributeMap attributes{{u"clipID", FormatUInt32(clipId)}, {u"trackID", FormatUInt32(trackId)}};
        if (!WriteEmptyElement(out, u"item", attributes)) return false;
    }
    return out.xml.EndElement();
}

}  // namespace

// Members may name tracks and clips anywhere in the document: the host
// resolves the ids.
void StartClipGroup(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    // Cleared before anything can fail, so a group without a name gets an empty one and not the
    // previous group's.
    area.clipGroupName.clear();
    uint32_t id = 0;
    double hue = kDefaultHue;
    if (const String* value = FindAttribute(attributes, u"id")) ParseUInt32(*value, id);
    if (const String* value = FindAttribute(attributes, u"hue")) hue = ParseDouble(*value);
    area.currentClipGroup.Reset(context.session->CreateClipGroup(id));
    if (!area.currentClipGroup) {
        // With no group to fill, the content of the element has no use.
        context.SkipThisElement();
        return;
    }
    area.currentClipGroup->SetHue(hue);
}

// The name is passed at the group's end, after its members.
void EndClipGroup(ReaderContext& context) {
    AreaState& area = context.area;
    if (area.currentClipGroup) area.currentClipGroup->SetName(area.clipGroupName.c_str());
    area.currentClipGroup.Reset();
}

void StartClipGroupItem(ReaderContext& context, const AttributeMap& attributes) {
    uint32_t trackId = 0;
    uint32_t clipId = 0;
    if (const String* value = FindAttribute(attributes, u"trackID")) ParseUInt32(*value, trackId);
    if (const String* value = FindAttribute(attributes, u"clipID")) ParseUInt32(*value, clipId);
    // Ids missing from the element are passed as 0.
    if (context.area.currentClipGroup) context.area.currentClipGroup->AddItem(trackId, clipId);
}

// The source must not be null. A session without groups still gets an empty clipGroups element.
bool WriteClipGroups(const WriteContext& out, HostPtr<HostSessionSource> source) {
    if (!out.xml.StartElement(u"clipGroups", {})) return false;
    const uint32_t count = source->GetClipGroupCount();
    for (uint32_t position = 0; position < count; ++position) {
        const HostPtr<HostClipGroupSource> group(source->GetClipGroup(position));
        if (group && !WriteClipGroup(out, *group)) return false;
    }
    return out.xml.EndElement();
}

}  // namespace vspl

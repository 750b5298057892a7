/*
 * Converts audio clips between document elements and host objects. On reading, StartClip stages
 * the attributes in the shared AreaState, creates the clip on the current track and passes the
 * values on. The handlers for fades, stretch, takes, properties and components then work on that
 * current clip, until EndClip hands over the collected channel map and lets the clip go. On
 * writing, WriteClips walks a track's clips and writes each with its child elements, giving up at
 * the first failure. Durations are not stored but expressed as in and out points, so both
 * directions depend on AddPositions and SubtractPositions being inverses.
 */
#include "format/clips.h"

#include "format/automation.h"
#include "format/racks.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

// A word of a stretch setting and the host's code for it.
struct StretchWord {
    const char16_t* word;
    uint32_t code;
};

// These tables serve both directions: "rendered" is read as 2, and 2 is written as "rendered".
// Words and codes must each be unique within a table.
constexpr StretchWord kStretchModes[] = {{u"off", 0}, {u"realtime", 1}, {u"rendered", 2}};
constexpr StretchWord kStretchTypes[] = {{u"normal", 0}, {u"solo", 1}, {u"varispeed", 2}};
constexpr StretchWord kStretchQualities[] = {{u"high", 0}, {u"medium", 1}, {u"low", 2}};

// Used both when the attribute is absent on reading and as the second argument of FormatDouble on
// writing, which keeps the two sides in step.
constexpr double kDefaultStretchRatio = 1.0;
constexpr double kDefaultPitchAdjustment = 0.0;

// A stretch setting is written as a word; any other text is read as the
// host's number, so codes without a word still reach the host.
template <size_t N>
void ParseStretchCode(const String& text, const StretchWord (&words)[N], uint32_t& code) {
    for (const StretchWord& entry : words) {
        if (text == entry.word) {
            code = entry.code;
            return;
        }
    }
    // Reached only when no word matched: "varispeed" has already returned 2 from its table, while
    // "7" gets here and is parsed as a number.
    ParseUInt32(text, code);
}

// Codes without a word are left out.
template <size_t N>
void AddStretchWord(AttributeMap& attributes, const char16_t* name, const StretchWord (&words)[N], uint32_t code) {
    for (const StretchWord& entry : words) {
        // At most one entry matches, as codes are unique within a table. With a mode of 7 no
        // attribute is added, and StartClipStretch then reads the clip back with mode 0.
        if (entry.code == code) attributes[name] = entry.word;
    }
}

// Having nothing to write counts as success, here and in the other child writers, because
// WriteClip chains their results and a false would abandon the whole clip.
bool WriteClipProperties(const WriteContext& out, HostClipSource& clip) {
    const HostPtr<HostClipPropertiesSource> properties(clip.GetProperties());
    if (!properties || properties->IsEmpty()) return true;
    return WriteEmptyElement(out, u"properties", {{u"properties", CopyText(properties->GetText())}});
}

// The type and link type have two words each, so any code other than 0 is written as the second
// word. A type of 3 becomes "cosine" and is read back as 1.
bool WriteFade(const WriteContext& out, const char16_t* name, HostPtr<HostFadeSource> fade) {
    if (!fade) return true;
    const AttributeMap attributes{
        {u"startPoint", FormatInt64(fade->GetStartPoint())},
        {u"endPoint", FormatInt64(fade->GetEndPoint())},
        {u"type", fade->GetType() == 0 ? u"log" : u"cosine"},
        {u"shape", FormatInt32(fade->GetShape())},
        {u"crossFadeLinkType", fade->GetCrossFadeLinkType() == 0 ? u"linkedSymmetric" : u"linkedAsymmetric"},
    };
    return WriteEmptyElement(out, name, attributes);
}

// The three word settings may be missing from the element if the host's code has no word; the
// other five attributes are always written.
bool WriteStretch(const WriteContext& out, HostPtr<HostClipStretchSource> stretch) {
    if (!stretch) return true;
    AttributeMap attributes;
    AddStretchWord(attributes, u"stretchMode", kStretchModes, stretch->GetMode());
    AddStretchWord(attributes, u"stretchType", kStretchTypes, stretch->GetType());
    attributes[u"stretchRatio"] = FormatDouble(stretch->GetRatio(), kDefaultStretchRatio);
    attributes[u"pitchAdjustment"] = FormatDouble(stretch->GetPitchAdjustment(), kDefaultPitchAdjustment);
    AddStretchWord(attributes, u"stretchQuality", kStretchQualities, stretch->GetQuality());
    attributes[u"transientSensitivity"] = FormatInt32(stretch->GetTransientSensitivity());
    attributes[u"adaptiveWindowSize"] = FormatInt32(stretch->GetAdaptiveWindowSize());
    attributes[u"preserveFormants"] = FormatBool(stretch->GetPreserveFormants());
    return WriteEmptyElement(out, u"clipStretch", attributes);
}

// A take carries no index of its own: its place in the list is the order of the elements, which
// StartTake keeps by adding them as they come.
bool WriteTakes(const WriteContext& out, HostClipSource& clip) {
    const uint32_t count = clip.GetTakeCount();
    for (uint32_t index = 0; index < count; ++index) {
        if (!WriteEmptyElement(out, u"take", {{u"sourceInPoint", FormatInt64(clip.GetTakeSourceInPoint(index))}}))
            return false;
    }
    return true;
}

// Covers every index from 0 to count - 1, so the map is written complete and in ascending order. A
// clip without channels gets no channelMap element at all.
bool WriteChannelMap(const WriteContext& out, HostClipSource& clip) {
    const uint32_t count = clip.GetChannelCount();
    if (count == 0) return true;
    if (!out.xml.StartElement(u"channelMap", {})) return false;
    for (uint32_t index = 0; index < count; ++index) {
        const AttributeMap attributes{{u"index", FormatUInt32(index)},
                                      {u"sourceIndex", FormatInt32(clip.GetChannelSource(index))}};
        if (!WriteEmptyElement(out, u"channel", attributes)) return false;
    }
    return out.xml.EndElement();
}

// Takes the clip's values from the host first, then writes the element with its attributes, and
// last the children. For a source in point of 1000, a duration of 500 and a start point of 8000,
// the out point is 1500 and the end point 8500; StartClip gets the duration back as 1500 - 1000 =
// 500.
bool WriteClip(const WriteContext& out, HostClipSource& clip) {
    const uint32_t id = clip.GetID();
    const uint32_t fileId = clip.GetFileID();
    const int64_t sourceInPoint = clip.GetSourceInPoint();
    const int64_t duration = clip.GetSourceDuration();
    const int64_t startPoint = clip.GetStartPoint();
    const double hue = clip.GetHue();
    const bool looped = clip.IsLooped();
    const String name = CopyText(clip.GetName());
    const bool offline = clip.IsOffline();
    const bool selected = clip.IsSelected();
    const int32_t zOrder = clip.GetZOrder();
    const bool lockedInTime = clip.IsLockedInTime();
    const int32_t headClipId = clip.GetCrossFadeHeadClipID();
    const int32_t tailClipId = clip.GetCrossFadeTailClipID();
    const bool autoCrossfade = clip.GetAutoCrossfade();
    // The end point is derived: the reader learns the clip's end from the
    // start point and the source range.
    const AttributeMap attributes{
        {u"id", FormatUInt32(id)},
        {u"fileID", FormatUInt32(fileId)},
        {u"sourceInPoint", FormatInt64(sourceInPoint)},
        {u"sourceOutPoint", FormatInt64(AddPositions(sourceInPoint, duration))},
        {u"startPoint", FormatInt64(startPoint)},
        {u"endPoint", FormatInt64(AddPositions(startPoint, duration))},
        {u"hue", FormatDouble(hue, StagedClip().hue)},
        {u"looped", FormatBool(looped)},
        {u"name", name},
        {u"offline", FormatBool(offline)},
        {u"select", FormatBool(selected)},
        {u"zOrder", FormatInt32(zOrder)},
        {u"lockedInTime", FormatBool(lockedInTime)},
        {u"crossFadeHeadClipID", FormatInt32(headClipId)},
        {u"crossFadeTailClipID", FormatInt32(tailClipId)},
        {u"clipAutoCrossfade", FormatBool(autoCrossfade)},
    };
    if (!out.xml.StartElement(u"audioClip", attributes)) return false;
    // The && chain fixes the order of the child elements and stops at the first one that fails.
    const bool written =
        WriteClipProperties(out, clip) && WriteRack(out, HostPtr<HostEffectsRackSource>(clip.GetEffectsRack())) &&
        WriteComponent(out, u"clipGain", HostPtr<HostComponentSource>(clip.GetGainComponent())) &&
        WriteComponent(out, u"clipMute", HostPtr<HostComponentSource>(clip.GetMuteComponent())) &&
        WriteComponent(out, u"clipPan", HostPtr<HostComponentSource>(clip.GetPanComponent())) &&
        WriteFade(out, u"fadeIn", HostPtr<HostFadeSource>(clip.GetFadeIn())) &&
        WriteFade(out, u"fadeOut", HostPtr<HostFadeSource>(clip.GetFadeOut())) &&
        WriteStretch(out, HostPtr<HostClipStretchSource>(clip.GetStretch())) && WriteTakes(out, clip) &&
        WriteEditParameters(out, clip) && WriteChannelMap(out, clip);
    // The element is closed only if all children were written; after a failure it stays open and
    // the false goes up to the caller.
    return written && out.xml.EndElement();
}

}  // namespace

// Adds in unsigned arithmetic, where overflow wraps around, since overflow of signed integers is
// undefined behaviour in C++. One past the largest int64_t thus becomes the smallest.
int64_t AddPositions(int64_t position, int64_t offset) {
    return static_cast<int64_t>(static_cast<uint64_t>(position) + static_cast<uint64_t>(offset));
}

// Undoes AddPositions even when that sum wrapped: (position + offset) - position gives offset
// again modulo 2^64. Extreme positions in a document therefore give an odd duration but no
// undefined behaviour.
int64_t SubtractPositions(int64_t position, int64_t other) {
    return static_cast<int64_t>(static_cast<uint64_t>(position) - static_cast<uint64_t>(other));
}

// Only stages the values in area.clip and calls no host object. Attributes with other names are
// ignored, and absent ones keep the defaults of StagedClip, such as -1 for ids and positions and
// true for the automatic crossfade.
void ReadClipAttributes(ReaderContext& context, const AttributeMap& attributes) {
    StagedClip& clip = context.area.clip;
    // Hue and name too start afresh: a clip without them does not inherit
    // the previous clip's.
    clip = StagedClip();
    for (const auto& [name, value] : attributes) {
        if (name == u"id"sv) {
            ParseInt32(value, clip.id);
        } else if (name == u"fileID"sv) {
            ParseInt32(value, clip.fileId);
        } else if (name == u"zOrder"sv) {
            ParseInt32(value, clip.zOrder);
        } else if (name == u"crossFadeHeadClipID"sv) {
            ParseInt32(value, clip.crossFadeHeadClipId);
        } else if (name == u"crossFadeTailClipID"sv) {
            ParseInt32(value, clip.crossFadeTailClipId);
        } else if (name == u"sourceInPoint"sv) {
            ParseInt64(value, clip.sourceInPoint);
        } else if (name == u"sourceOutPoint"sv) {
            ParseInt64(value, clip.sourceOutPoint);
        } else if (name == u"startPoint"sv) {
            ParseInt64(value, clip.startPoint);
        } else if (name == u"endPoint"sv) {
            ParseInt64(value, clip.endPoint);
        } else if (name == u"hue"sv) {
            clip.hue = ParseDouble(value);
        } else if (name == u"name"sv) {
            clip.name = value;
        } else if (name == u"offline"sv) {
            clip.offline = ParseStrictBool(value);
        } else if (name == u"looped"sv) {
            clip.looped = ParseStrictBool(value);
        } else if (name == u"select"sv) {
            clip.selected = ParseStrictBool(value);
        } else if (name == u"lockedInTime"sv) {
            clip.lockedInTime = ParseStrictBool(value);
        } else if (name == u"clipAutoCrossfade"sv) {
            clip.autoCrossfade = ParseStrictBool(value);
        }
    }
}

// The end point is read but not passed: the host derives the clip's end.
void StartClip(ReaderContext& context, const AttributeMap& attributes) {
    ReadClipAttributes(context, attributes);
    AreaState& area = context.area;
    const StagedClip& staged = area.clip;
    // A clip needs a current track. Without one, or if the host creates none, currentClip is null
    // and the element is skipped, so its children cannot reach the clip before it.
    area.currentClip.Reset(area.currentTrack ? area.currentTrack->CreateClip(staged.id) : nullptr);
    if (!area.currentClip) {
        context.SkipThisElement();
        return;
    }
    HostClip& clip = *area.currentClip;
    clip.SetFileID(staged.fileId);
    clip.SetSourceInPoint(staged.sourceInPoint);
    // The host takes a duration, not an out point. If both points are absent, each is -1 and the
    // duration is 0.
    clip.SetSourceDuration(SubtractPositions(staged.sourceOutPoint, staged.sourceInPoint));
    clip.SetStartPoint(staged.startPoint);
    clip.SetHue(staged.hue);
    clip.SetLooped(staged.looped);
    clip.SetName(staged.name.c_str());
    clip.SetOffline(staged.offline);
    clip.SetSelected(staged.selected);
    clip.SetZOrder(staged.zOrder);
    clip.SetLockedInTime(staged.lockedInTime);
    clip.SetCrossFadeHeadClipID(staged.crossFadeHeadClipId);
    clip.SetCrossFadeTailClipID(staged.crossFadeTailClipId);
    clip.SetAutoCrossfade(staged.autoCrossfade);
}

// The channel map reaches the host in ascending channel index, whatever the
// order of the `channel` elements.
void EndClip(ReaderContext& context) {
    AreaState& area = context.area;
    if (area.currentClip) {
        for (const auto& [index, sourceIndex] : area.clip.channels)
            area.currentClip->SetChannelSource(index, sourceIndex);
    }
    // Emptied whether or not there was a clip. ReadClipAttributes also resets the map, so one
    // clip's channels do not reach the next.
    area.clip.channels.clear();
    area.currentClip.Reset();
}

// A repeated channel index keeps its first source index.
void StartClipChannel(ReaderContext& context, const AttributeMap& attributes) {
    uint32_t index = 0;
    int32_t sourceIndex = 0;
    if (const String* value = FindAttribute(attributes, u"index")) ParseUInt32(*value, index);
    if (const String* value = FindAttribute(attributes, u"sourceIndex")) ParseInt32(*value, sourceIndex);
    // emplace does nothing when the key exists: after index 1 with source 0, a second index 1 with
    // source 3 is dropped. Assigning through operator[] would keep the last one instead.
    context.area.clip.channels.emplace(index, sourceIndex);
}

// One handler for both fades; fadeIn selects which of the clip's fades is set. Every field is
// passed on, so an absent attribute sets its field to 0 instead of leaving the host's value.
void StartFade(ReaderContext& context, const AttributeMap& attributes, bool fadeIn) {
    int64_t startPoint = 0;
    int64_t endPoint = 0;
    uint32_t type = 0;
    int32_t shape = 0;
    uint32_t linkType = 0;
    for (const auto& [name, value] : attributes) {
        if (name == u"startPoint"sv) {
            ParseInt64(value, startPoint);
        } else if (name == u"endPoint"sv) {
            ParseInt64(value, endPoint);
        } else if (name == u"type"sv) {
            // An unknown word and a missing attribute differ: any word but "log" gives 1, while no
            // attribute leaves 0. The link type below works the same way.
            type = value == u"log"sv ? 0 : 1;
        } else if (name == u"shape"sv) {
            ParseInt32(value, shape);
        } else if (name == u"crossFadeLinkType"sv) {
            linkType = value == u"linkedSymmetric"sv ? 0 : 1;
        }
    }
    HostClip* clip = context.area.currentClip.Get();
    if (!clip) return;
    const HostPtr<HostFade> fade(fadeIn ? clip->GetFadeIn() : clip->GetFadeOut());
    if (!fade) return;
    fade->SetStartPoint(startPoint);
    fade->SetEndPoint(endPoint);
    fade->SetType(type);
    fade->SetShape(shape);
    fade->SetCrossFadeLinkType(linkType);
}

// The locals hold what an absent attribute means, and all of them are passed to the host. An
// element without attributes therefore sets mode, type and quality to 0, the ratio to 1.0 and
// formant preservation to on, replacing whatever the host had.
void StartClipStretch(ReaderContext& context, const AttributeMap& attributes) {
    uint32_t mode = 0;
    uint32_t type = 0;
    double ratio = kDefaultStretchRatio;
    double pitchAdjustment = kDefaultPitchAdjustment;
    uint32_t quality = 0;
    int32_t transientSensitivity = 40;
    int32_t adaptiveWindowSize = 37;
    bool preserveFormants = true;
    for (const auto& [name, value] : attributes) {
        if (name == u"stretchMode"sv) {
            ParseStretchCode(value, kStretchModes, mode);
        } else if (name == u"stretchType"sv) {
            ParseStretchCode(value, kStretchTypes, type);
        } else if (name == u"stretchRatio"sv) {
            ratio = ParseDouble(value);
        } else if (name == u"pitchAdjustment"sv) {
            pitchAdjustment = ParseDouble(value);
        } else if (name == u"stretchQuality"sv) {
            ParseStretchCode(value, kStretchQualities, quality);
        } else if (name == u"transientSensitivity"sv) {
            ParseInt32(value, transientSensitivity);
        } else if (name == u"adaptiveWindowSize"sv) {
            ParseInt32(value, adaptiveWindowSize);
        } else if (name == u"preserveFormants"sv) {
            preserveFormants = ParseBool(value);
        }
    }
    // Looked up after parsing. Without a current clip, or if that clip has no stretch object, the
    // values are dropped and the rest of the document is still read.
    HostClip* clip = context.area.currentClip.Get();
    if (!clip) return;
    const HostPtr<HostClipStretch> stretch(clip->GetStretch());
    if (!stretch) return;
    stretch->SetMode(mode);
    stretch->SetType(type);
    stretch->SetRatio(ratio);
    stretch->SetPitchAdjustment(pitchAdjustment);
    stretch->SetQuality(quality);
    stretch->SetTransientSensitivity(transientSensitivity);
    stretch->SetAdaptiveWindowSize(adaptiveWindowSize);
    stretch->SetPreserveFormants(preserveFormants);
}

// Each element adds a take, even one without sourceInPoint, which then starts at 0. Leaving it out
// would shift the position of the takes after it.
void StartTake(ReaderContext& context, const AttributeMap& attributes) {
    int64_t sourceInPoint = 0;
    if (const String* value = FindAttribute(attributes, u"sourceInPoint")) ParseInt64(*value, sourceInPoint);
    if (context.area.currentClip) context.area.currentClip->AddTake(sourceInPoint);
}

// A clip's properties travel as one attribute; the element's children are
// not read.
void StartClipProperties(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    // Set to null when there is no clip, so the text cannot go to the properties of an earlier
    // one.
    area.clipProperties.Reset(area.currentClip ? area.currentClip->GetProperties() : nullptr);
    const String* text = FindAttribute(attributes, u"properties");
    // Without the attribute the host's text is left alone; an attribute that is present but empty
    // replaces it with an empty text.
    if (area.clipProperties && text) area.clipProperties->SetText(text->c_str());
}

void EndClipProperties(ReaderContext& context) { context.area.clipProperties.Reset(); }

// The envelope the `id` names becomes the current component; any other id
// leaves the element's content without a component.
void StartClipComponent(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    HostComponent* component = nullptr;
    const String* id = FindAttribute(attributes, u"id");
    if (id && area.currentClip) {
        HostClip& clip = *area.currentClip;
        // The ids are the words WriteClip hands to WriteComponent, so a change to one side needs
        // the same change on the other.
        if (*id == u"clipGain"sv) {
            component = clip.GetGainComponent();
        } else if (*id == u"clipMute"sv) {
            component = clip.GetMuteComponent();
        } else if (*id == u"clipPan"sv) {
            component = clip.GetPanComponent();
        }
    }
    // Also reset when nothing matched. Otherwise the previous component would stay current, and
    // StartParameterKeyframes would fetch its keyframe list for this element.
    area.currentComponent.Reset(component);
    // Called after the reset, and also when the current component is null.
    ReadComponentAttributes(context, attributes);
}

// Writes the clips directly into the element the caller has open, without a list element of its
// own. A position where the host returns no clip is passed over and does not count as a failure.
bool WriteClips(const WriteContext& out, HostTrackSource& track) {
    const uint32_t count = track.GetClipCount();
    for (uint32_t position = 0; position < count; ++position) {
        const HostPtr<HostClipSource> clip(track.GetClip(position));
        if (clip && !WriteClip(out, *clip)) return false;
    }
    return true;
}

}  // namespace vspl

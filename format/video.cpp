/*
 * Carries video tracks between the host and the session document in both directions. On import the
 * handlers share context.area: a track start resets the staged track and selects the host's track,
 * the end of its parameters applies the staged values, and clips and formats attach to whichever
 * track and clip are current. Elements therefore have to arrive nested, track before clip before
 * format, and the end of a track or clip lets go of it. On export the writers nest the same way,
 * and a false from one stops those after it.
 */
#include "format/video.h"

#include <stdexcept>

#include "format/clips.h"
#include "format/tracks.h"
#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

// Only a format the host gave completely is written; the pixel type plays no
// part in that.
bool WriteVideoFormat(const WriteContext& out, HostPtr<HostVideoFormatSource> format) {
    // True here means "carry on", not "written": a false would cut the chain in WriteVideoClip and
    // leave its element unclosed.
    if (!format) return true;
    const int64_t timeScale = format->GetTimeScale();
    const int64_t sampleSize = format->GetSampleSize();
    const int32_t pixelType = format->GetPixelType();
    const int32_t width = format->GetWidth();
    const int32_t height = format->GetHeight();
    // One zero is enough to drop the whole element: 1920 by 0 with a valid time base writes
    // nothing, while a pixel type of 0 is still written.
    if (timeScale == 0 || sampleSize == 0 || width == 0 || height == 0) return true;
    const AttributeMap attributes{
        {u"timeScale", FormatInt64(timeScale)}, {u"sampleSize", FormatInt64(sampleSize)},
        {u"pixelType", FormatInt32(pixelType)}, {u"width", FormatInt32(width)},
        {u"height", FormatInt32(height)},
    };
    return WriteEmptyElement(out, u"videoFormat", attributes);
}

bool WriteVideoClip(const WriteContext& out, HostVideoClipSource& clip) {
    const uint32_t id = clip.GetID();
    const uint32_t fileId = clip.GetFileID();
    const int64_t sourceInPoint = clip.GetSourceInPoint();
    const int64_t duration = clip.GetSourceDuration();
    const int64_t startPoint = clip.GetStartPoint();
    const double hue = clip.GetHue();
    const String name = CopyText(clip.GetName());
    const bool offline = clip.IsOffline();
    const bool selected = clip.IsSelected();
    const int32_t zOrder = clip.GetZOrder();
    const bool lockedInTime = clip.IsLockedInTime();
    // The host keeps a start and a duration, the document two pairs of points. With a source in
    // point of 100, a duration of 250 and a start point of 1000, the source out point is 350 and
    // the end point 1250.
    const AttributeMap attributes{
        {u"id", FormatUInt32(id)},
        {u"fileID", FormatUInt32(fileId)},
        {u"sourceInPoint", FormatInt64(sourceInPoint)},
        {u"sourceOutPoint", FormatInt64(AddPositions(sourceInPoint, duration))},
        {u"startPoint", FormatInt64(startPoint)},
        {u"endPoint", FormatInt64(AddPositions(startPoint, duration))},
        {u"hue", FormatDouble(hue, StagedClip().hue)},
        {u"name", name},
        {u"offline", FormatBool(offline)},
        {u"select", FormatBool(selected)},
        {u"lockedInTime", FormatBool(lockedInTime)},
        {u"zOrder", FormatInt32(zOrder)},
    };
    // The format is a child element, so it has to be written between the start and the end of the
    // clip.
    return out.xml.StartElement(u"videoClip", attributes) &&
           WriteVideoFormat(out, HostPtr<HostVideoFormatSource>(clip.GetVideoFormat())) && out.xml.EndElement();
}

bool WriteVideoClips(const WriteContext& out, HostVideoTrackSource& track) {
    const uint32_t count = track.GetClipCount();
    for (uint32_t position = 0; position < count; ++position) {
        const HostPtr<HostVideoClipSource> clip(track.GetClip(position));
        // A position for which the host gives no clip is passed over; only a failed write ends the
        // loop.
        if (clip && !WriteVideoClip(out, *clip)) return false;
    }
    return true;
}

}  // namespace

void StartVideoTrack(ReaderContext& context, const AttributeMap& attributes) {
    AreaState& area = context.area;
    StagedTrack& staged = area.track;
    // Starts from defaults, so that a value absent from this track's elements is not inherited
    // from the track before it.
    staged = StagedTrack();
    for (const auto& [name, value] : attributes) {
        if (name == u"id"sv) {
            ParseUInt32(value, staged.id);
        } else if (name == u"index"sv) {
            ParseUInt32(value, staged.index);
        } else if (name == u"select"sv) {
            staged.selected = ParseStrictBool(value);
        }
    }
    // Looked up only after the loop, because attributes may come in any order and the id must be
    // known first. The track has to exist in the host already: an unknown id throws, whereas a
    // clip that cannot be created is merely skipped.
    area.currentVideoTrack.Reset(context.session->GetVideoTrack(staged.id));
    if (!area.currentVideoTrack) throw std::runtime_error("Invalid Track Id");
    area.currentVideoTrack->SetIndex(staged.index);
    area.currentVideoTrack->SetSelected(staged.selected);
}

void EndVideoTrack(ReaderContext& context) { context.area.currentVideoTrack.Reset(); }

// Applies name, height, hue and minimized together once the parameters element closes. What was
// not staged since StartVideoTrack reaches the host as the StagedTrack default.
void EndVideoTrackParameters(ReaderContext& context) {
    AreaState& area = context.area;
    if (!area.currentVideoTrack) return;
    HostVideoTrack& track = *area.currentVideoTrack;
    track.SetName(area.track.name.c_str());
    track.SetHeight(area.track.height);
    track.SetHue(area.track.hue);
    track.SetMinimized(area.track.minimized);
}

// Looping, cross-fades and the end point are not part of a video clip.
void StartVideoClip(ReaderContext& context, const AttributeMap& attributes) {
    ReadClipAttributes(context, attributes);
    AreaState& area = context.area;
    const StagedClip& staged = area.clip;
    // Without a current track no clip is requested, and the null left here also makes
    // StartVideoFormat do nothing.
    area.currentVideoClip.Reset(area.currentVideoTrack ? area.currentVideoTrack->CreateClip(staged.id) : nullptr);
    if (!area.currentVideoClip) {
        context.SkipThisElement();
        return;
    }
    HostVideoClip& clip = *area.currentVideoClip;
    clip.SetFileID(staged.fileId);
    clip.SetSourceInPoint(staged.sourceInPoint);
    // The reverse of the export's sum: a source in point of 100 and an out point of 350 give a
    // duration of 250.
    clip.SetSourceDuration(SubtractPositions(staged.sourceOutPoint, staged.sourceInPoint));
    clip.SetStartPoint(staged.startPoint);
    clip.SetHue(staged.hue);
    clip.SetName(staged.name.c_str());
    clip.SetOffline(staged.offline);
    clip.SetSelected(staged.selected);
    clip.SetZOrder(staged.zOrder);
    clip.SetLockedInTime(staged.lockedInTime);
}

void EndVideoClip(ReaderContext& context) { context.area.currentVideoClip.Reset(); }

void StartVideoFormat(ReaderContext& context, const AttributeMap& attributes) {
    int64_t timeScale = 0;
    int64_t sampleSize = 0;
    // The default for a missing attribute; the other fields default to 0.
    int32_t pixelType = 1;
    int32_t width = 0;
    int32_t height = 0;
    for (const auto& [name, value] : attributes) {
        if (name == u"timeScale"sv) {
            ParseInt64(value, timeScale);
        } else if (name == u"sampleSize"sv) {
            ParseInt64(value, sampleSize);
        } else if (name == u"pixelType"sv) {
            ParseInt32(value, pixelType);
        } else if (name == u"width"sv) {
            ParseInt32(value, width);
        } else if (name == u"height"sv) {
            ParseInt32(value, height);
        }
    }
    // An explicit 0 is treated like a missing attribute, so the host receives 1 in both cases.
    if (pixelType == 0) pixelType = 1;
    HostVideoClip* clip = context.area.currentVideoClip.Get();
    if (!clip) return;
    // The clip supplies its own format object, which is filled in place; nothing has to be handed
    // back to the clip.
    const HostPtr<HostVideoFormat> format(clip->GetVideoFormat());
    if (!format) return;
    format->SetTimeBase(timeScale, sampleSize);
    format->SetPixelType(pixelType);
    format->SetFrameSize(width, height);
}

bool WriteVideoTrack(const WriteContext& out, HostPtr<HostVideoTrackSource> track) {
    if (!track) return true;
    const uint32_t id = track->GetID();
    const bool selected = track->IsSelected();
    if (!out.xml.StartElement(u"videoTrack", {{u"id", FormatUInt32(id)}, {u"select", FormatBool(selected)}}))
        return false;
    const int32_t height = track->GetHeight();
    const double hue = track->GetHue();
    const bool minimized = track->IsMinimized();
    const String name = CopyText(track->GetName());
    // Parameters go before the clips, so a later import names and sizes the track before it
    // creates clips on it. The end tag is written only if both succeeded.
    return WriteTrackParameters(out, height, hue, minimized, name) && WriteVideoClips(out, *track) &&
           out.xml.EndElement();
}

}  // namespace vspl

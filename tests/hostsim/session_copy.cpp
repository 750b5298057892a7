/*
 * Replays a session from its reading interfaces into the writing interfaces of another, depth
 * first: CopySession handles the session-wide values and passes tracks to CopyTrack, which passes
 * clips to CopyClip and effects to CopyRack, with CopyComponent at the leaves. The helpers keep no
 * state between calls, so what links the two sides is the order of the loops and the ids handed to
 * the target. Raw pointers from the getters go into a HostPtr through Hold before they are used,
 * and strings go through Take. Optional sub-objects are looked up on the source first, because
 * asking the target for one creates it.
 */
#include "tests/hostsim/session_copy.h"

#include <cstdint>
#include <string>
#include <vector>

#include "host/interfaces.h"

namespace vspl::sim::test {
namespace {

// Deduces T from the argument, so call sites can wrap the result of a getter without spelling out
// its interface. In expressions such as *Hold(x).Get() the temporary lives to the end of the full
// expression, so the object stays held for the whole call it is passed to.
template <class T>
HostPtr<T> Hold(T* object) {
    return HostPtr<T>(object);
}

// Turns a host string into one the copy owns, and holds the host string while its characters are
// read.
std::u16string Take(HostString* string) {
    const HostPtr<HostString> held(string);
    // A null string and one without characters both come out empty, so the setter is still called,
    // with empty text. The length comes from GetLength and not from a search for the terminator.
    return held && held->GetChars() ? std::u16string(held->GetChars(), held->GetLength()) : std::u16string();
}

// Appends the keyframes in source order, since AddKeyframe takes no position. Keyframes already in
// the target would stay in front of them.
void CopyKeyframes(HostParameterKeyframesSource& from, HostParameterKeyframes& to) {
    to.SetEnableSplines(from.GetEnableSplines());
    for (uint32_t i = 0; i < from.GetKeyframeCount(); ++i) {
        // The out-values are set afresh in each round, so nothing from the keyframe before can
        // carry over.
        float value = 0;
        int64_t offset = 0;
        bool hold = false, selected = false;
        from.GetKeyframe(i, &value, &offset, &hold, &selected);
        to.AddKeyframe(value, offset, hold, selected);
    }
}

// Takes both raw pointers straight from getters and does nothing if either is null. Both arguments
// are evaluated before that check, so a caller that must not create the target component has to
// test the source first.
void CopyComponent(HostComponentSource* source, HostComponent* target) {
    const auto from = Hold(source);
    const auto to = Hold(target);
    if (!from || !to) return;
    // The pointer from c_str() lives only until the end of this statement, so a setter that keeps
    // the text needs a copy of its own. The same holds for the other Take(...).c_str() arguments.
    to->SetComponentID(Take(from->GetComponentID()).c_str());
    to->SetName(Take(from->GetName()).c_str());
    for (uint32_t i = 0; i < from->GetParameterCount(); ++i) {
        float value = 0;
        // An index without a value is skipped whole, with its name, flag and keyframes. If only
        // parameter 4 was given a value, the count is 5 and rounds 0 to 3 end here.
        if (!from->GetParameterValue(i, &value)) continue;
        to->SetParameterValue(i, value);
        to->SetParameterName(i, Take(from->GetParameterName(i)).c_str());
        // Only true is passed on; otherwise the target keeps the value it started with.
        if (from->IsParameterSafeDuringWrite(i)) to->SetParameterSafeDuringWrite(i, true);
        // The target's keyframe list is asked for only when the source has one, because asking
        // creates it.
        if (const auto keyframes = Hold(from->GetParameterKeyframes(i))) {
            CopyKeyframes(*keyframes.Get(), *Hold(to->GetParameterKeyframes(i)).Get());
        }
    }
    // The buffer gets its size before the bytes are fetched, as GetPresetChunk receives no length.
    // With size 0, or when the fetch answers false, the target's chunk is not touched.
    std::vector<uint8_t> chunk(from->GetPresetChunkSize());
    if (!chunk.empty() && from->GetPresetChunk(chunk.data())) {
        to->SetPresetChunk(chunk.data(), static_cast<uint32_t>(chunk.size()));
    }
    to->SetEditorVisible(from->IsEditorVisible());
    // Four out-values are read in one call and written in one call; the zeros are what the target
    // gets if the getter leaves them alone.
    int32_t left = 0, top = 0, width = 0, height = 0;
    from->GetEditorRect(&left, &top, &width, &height);
    to->SetEditorRect(left, top, width, height);
    to->SetPowered(from->IsPowered());
    to->SetComponentGuid(Take(from->GetComponentGuid()).c_str());
}

// Copies a rack into one the caller has already obtained from the target. The three fixed
// components come first, then the slots in source order.
void CopyRack(HostEffectsRackSource* source, HostEffectsRack* target) {
    const auto from = Hold(source);
    if (!from) return;
    const auto to = Hold(target);
    CopyComponent(from->GetMixComponent(), to->GetMixComponent());
    CopyComponent(from->GetInputComponent(), to->GetInputComponent());
    CopyComponent(from->GetOutputComponent(), to->GetOutputComponent());
    to->SetPreFader(from->IsPreFader());
    for (uint32_t i = 0; i < from->GetSlotCount(); ++i) {
        const auto slot = Hold(from->GetSlot(i));
        // AddSlot appends, so the copied slots keep the order of the source, and a rack that
        // already had slots would end up with both sets.
        const auto copy = Hold(to->AddSlot());
        // The slot index is a stored value of its own and need not equal the position i, so it is
        // read from the source rack and set explicitly.
        copy->SetSlotIndex(from->GetSlotIndex(i));
        copy->SetBypassed(slot->IsBypassed());
        CopyComponent(slot->GetComponent(), copy->GetComponent());
        for (uint32_t k = 0; k < slot->GetInputChannelCount(); ++k) {
            // Each entry is a pair of numbers that AddInputChannel appends together; the loop
            // below does the same for the outputs.
            int32_t index = 0, sourceIndex = 0;
            slot->GetInputChannel(k, &index, &sourceIndex);
            copy->AddInputChannel(index, sourceIndex);
        }
        for (uint32_t k = 0; k < slot->GetOutputChannelCount(); ++k) {
            int32_t index = 0, sourceIndex = 0;
            slot->GetOutputChannel(k, &index, &sourceIndex);
            copy->AddOutputChannel(index, sourceIndex);
        }
        copy->SetSideChainChannels(slot->GetSideChainChannels());
    }
}

// Receives the target's getter as a member pointer and not its result. A plain argument would be
// evaluated before the null check and would create a fade the source does not have.
void CopyFade(HostFadeSource* source, HostFade* (HostClip::*get)(), HostClip& clip) {
    const auto from = Hold(source);
    if (!from) return;
    // The inner parentheses are needed, because a call binds more tightly than the .* operator.
    const auto to = Hold((clip.*get)());
    to->SetStartPoint(from->GetStartPoint());
    to->SetEndPoint(from->GetEndPoint());
    to->SetType(from->GetType());
    to->SetShape(from->GetShape());
    to->SetCrossFadeLinkType(from->GetCrossFadeLinkType());
}

// Fills a clip the caller has just created. The clip's own id is not set here, as CreateClip
// received it.
void CopyClip(HostClipSource& from, HostClip& to) {
    to.SetFileID(static_cast<int32_t>(from.GetFileID()));
    to.SetSourceInPoint(from.GetSourceInPoint());
    to.SetSourceDuration(from.GetSourceDuration());
    to.SetStartPoint(from.GetStartPoint());
    to.SetHue(from.GetHue());
    to.SetLooped(from.IsLooped());
    to.SetName(Take(from.GetName()).c_str());
    to.SetOffline(from.IsOffline());
    to.SetSelected(from.IsSelected());
    to.SetZOrder(from.GetZOrder());
    // Channels are written by index and include the gaps. A source with channels 0 and 2 set to 1
    // and 0 reads as 1, -1, 0, and the -1 is sent like the other two.
    for (uint32_t i = 0; i < from.GetChannelCount(); ++i) to.SetChannelSource(i, from.GetChannelSource(i));
    to.SetLockedInTime(from.IsLockedInTime());
    CopyFade(from.GetFadeIn(), &HostClip::GetFadeIn, to);
    CopyFade(from.GetFadeOut(), &HostClip::GetFadeOut, to);
    // The target's stretch object is fetched inside the branch, so a clip without stretch settings
    // does not gain any.
    if (const auto stretch = Hold(from.GetStretch())) {
        const auto copy = Hold(to.GetStretch());
        copy->SetMode(stretch->GetMode());
        copy->SetType(stretch->GetType());
        copy->SetRatio(stretch->GetRatio());
        copy->SetPitchAdjustment(stretch->GetPitchAdjustment());
        copy->SetQuality(stretch->GetQuality());
        copy->SetTransientSensitivity(stretch->GetTransientSensitivity());
        copy->SetAdaptiveWindowSize(stretch->GetAdaptiveWindowSize());
        copy->SetPreserveFormants(stretch->GetPreserveFormants());
    }
    to.SetAutoCrossfade(from.GetAutoCrossfade());
    // The two crossfade partners are copied as plain ids and not looked up here, so the order in
    // which clips are copied does not matter to this code.
    to.SetCrossFadeHeadClipID(from.GetCrossFadeHeadClipID());
    to.SetCrossFadeTailClipID(from.GetCrossFadeTailClipID());
    for (uint32_t i = 0; i < from.GetTakeCount(); ++i) to.AddTake(from.GetTakeSourceInPoint(i));
    for (uint32_t i = 0; i < from.GetEditParameterCount(); ++i) {
        uint32_t slot = 0, parameter = 0;
        from.GetEditParameter(i, &slot, &parameter);
        to.AddEditParameter(slot, parameter);
    }
    // In this line and the next four, the source is tested before the target's getter runs.
    // Without the test, the target would offer sub-objects that the source lacks, and the dumps
    // would differ.
    if (const auto rack = Hold(from.GetEffectsRack())) CopyRack(rack.Get(), to.GetEffectsRack());
    if (const auto gain = Hold(from.GetGainComponent())) CopyComponent(gain.Get(), to.GetGainComponent());
    if (const auto mute = Hold(from.GetMuteComponent())) CopyComponent(mute.Get(), to.GetMuteComponent());
    if (const auto pan = Hold(from.GetPanComponent())) CopyComponent(pan.Get(), to.GetPanComponent());
    if (const auto properties = Hold(from.GetProperties())) {
        Hold(to.GetProperties())->SetText(Take(properties->GetText()).c_str());
    }
}

// Fills a track that the caller found or created by id, which is why the id itself is not copied.
// It also serves for the metronome's track.
void CopyTrack(HostTrackSource& from, HostTrack& to) {
    to.SetIndex(from.GetIndex());
    to.SetKind(from.GetKind());
    to.SetSelected(from.IsSelected());
    to.SetHue(from.GetHue());
    to.SetMinimized(from.IsMinimized());
    to.SetName(Take(from.GetName()).c_str());
    to.SetHeight(from.GetHeight());
    to.SetChannelType(from.GetChannelType());
    to.SetSolo(from.IsSolo());
    to.SetRecordArmed(from.IsRecordArmed());
    to.SetMonitoring(from.IsMonitoring());
    to.SetSoloSafe(from.IsSoloSafe());
    to.SetOutputTrackID(from.GetOutputTrackID());
    to.SetInputID(from.GetInputID());
    to.SetHardwareOutputID(from.GetHardwareOutputID());
    to.SetPhaseInverted(from.IsPhaseInverted());
    to.SetPreRendered(from.IsPreRendered());
    to.SetSumToMono(from.IsSumToMono());
    to.SetPreRenderedFile(Take(from.GetPreRenderedFile()).c_str());
    for (uint32_t i = 0; i < from.GetClipCount(); ++i) {
        const auto clip = Hold(from.GetClip(i));
        // CreateClip makes a new clip at each call, even for a repeated id, so two source clips
        // with the same id stay two clips.
        CopyClip(*clip.Get(), *Hold(to.CreateClip(static_cast<int32_t>(clip->GetID()))).Get());
    }
    if (const auto rack = Hold(from.GetEffectsRack())) CopyRack(rack.Get(), to.GetEffectsRack());
    if (const auto fader = Hold(from.GetFaderComponent())) CopyComponent(fader.Get(), to.GetFaderComponent());
    if (const auto mute = Hold(from.GetMuteComponent())) CopyComponent(mute.Get(), to.GetMuteComponent());
    if (const auto pan = Hold(from.GetPanComponent())) CopyComponent(pan.Get(), to.GetPanComponent());
    if (const auto eq = Hold(from.GetEQComponent())) CopyComponent(eq.Get(), to.GetEQComponent());
    for (uint32_t i = 0; i < from.GetEditParameterCount(); ++i) {
        uint32_t slot = 0, parameter = 0;
        from.GetEditParameter(i, &slot, &parameter);
        to.AddEditParameter(slot, parameter);
    }
    to.SetAutomationLaneOpen(from.IsAutomationLaneOpen());
    to.SetAutomationMode(from.GetAutomationMode());
    // The send list is optional like the rack above. Its slots are appended in source order, and
    // each carries a slot index of its own.
    if (const auto sends = Hold(from.GetSendList())) {
        const auto copy = Hold(to.GetSendList());
        for (uint32_t i = 0; i < sends->GetSlotCount(); ++i) {
            const auto slot = Hold(sends->GetSlot(i));
            const auto slotCopy = Hold(copy->AddSlot());
            slotCopy->SetSlotIndex(slot->GetSlotIndex());
            slotCopy->SetOutputID(slot->GetOutputID());
            slotCopy->SetPreFader(slot->IsPreFader());
            // The send and pan components of a slot are optional as well, so each is tested before
            // the copied slot is asked for its own.
            if (const auto send = Hold(slot->GetSendComponent())) CopyComponent(send.Get(), slotCopy->GetSendComponent());
            if (const auto pan = Hold(slot->GetPanComponent())) CopyComponent(pan.Get(), slotCopy->GetPanComponent());
            slotCopy->SetDestComponentIndex(slot->GetDestComponentIndex());
        }
    }
    to.SetVisible(from.IsVisible());
}

// Handles the video tracks in one function, with their clips inline, since the clip values differ
// from those CopyClip expects.
void CopyVideoTrack(HostVideoTrackSource& from, HostVideoTrack& to) {
    to.SetSelected(from.IsSelected());
    to.SetHue(from.GetHue());
    to.SetMinimized(from.IsMinimized());
    to.SetName(Take(from.GetName()).c_str());
    to.SetHeight(from.GetHeight());
    for (uint32_t i = 0; i < from.GetClipCount(); ++i) {
        const auto clip = Hold(from.GetClip(i));
        const auto copy = Hold(to.CreateClip(static_cast<int32_t>(clip->GetID())));
        copy->SetFileID(static_cast<int32_t>(clip->GetFileID()));
        copy->SetSourceInPoint(clip->GetSourceInPoint());
        copy->SetSourceDuration(clip->GetSourceDuration());
        copy->SetStartPoint(clip->GetStartPoint());
        copy->SetHue(clip->GetHue());
        copy->SetName(Take(clip->GetName()).c_str());
        copy->SetOffline(clip->IsOffline());
        copy->SetSelected(clip->IsSelected());
        copy->SetZOrder(clip->GetZOrder());
        copy->SetLockedInTime(clip->IsLockedInTime());
        if (const auto format = Hold(clip->GetVideoFormat())) {
            const auto formatCopy = Hold(copy->GetVideoFormat());
            // Time scale and sample size have separate getters but one common setter, and so do
            // width and height below.
            formatCopy->SetTimeBase(format->GetTimeScale(), format->GetSampleSize());
            formatCopy->SetPixelType(format->GetPixelType());
            formatCopy->SetFrameSize(format->GetWidth(), format->GetHeight());
        }
    }
}

}  // namespace

// Meant for a target that is still empty: files and tracks are found by id, but clips are
// appended, so a second copy into the same session would double them. Both sides are expected to
// answer the calls made for positions below the counts.
void CopySession(HostSessionSource& from, HostSession& to) {
    to.SetName(Take(from.GetName()).c_str());
    to.SetSampleRate(static_cast<int32_t>(from.GetSampleRate()));
    to.SetChannelType(static_cast<uint32_t>(from.GetChannelType()));
    to.SetDuration(from.GetDuration());
    to.SetBitDepth(from.GetBitDepth());
    for (uint32_t i = 0; i < from.GetFileCount(); ++i) {
        const auto file = Hold(from.GetFile(i));
        // AddFile answers the file it already has for a known id, so if the source held two files
        // with one id, the later one would overwrite the earlier in the target.
        const auto copy = Hold(to.AddFile(static_cast<int32_t>(file->GetID())));
        copy->SetPath(Take(file->GetPath()).c_str());
        copy->SetRecoveryId(Take(file->GetRecoveryId()).c_str());
        copy->SetMediaHandler(Take(file->GetMediaHandler()).c_str());
        copy->SetImporterPrivateSettings(Take(file->GetImporterPrivateSettings()).c_str());
    }
    for (uint32_t i = 0; i < from.GetTrackCount(); ++i) {
        const auto track = Hold(from.GetTrack(i));
        // The id picks the target track, and a new track is appended, so tracks with different ids
        // keep the order of the source.
        CopyTrack(*track.Get(), *Hold(to.GetTrack(track->GetID())).Get());
    }
    for (uint32_t i = 0; i < from.GetVideoTrackCount(); ++i) {
        const auto track = Hold(from.GetVideoTrack(i));
        CopyVideoTrack(*track.Get(), *Hold(to.GetVideoTrack(track->GetID())).Get());
    }
    // The metronome has its own track object, which is not counted among the session's tracks and
    // would be missed by the loop above.
    if (const auto metronome = Hold(from.GetMetronome())) {
        const auto copy = Hold(to.GetMetronome());
        copy->SetEnabled(metronome->IsEnabled());
        copy->SetSoundSet(metronome->GetSoundSet());
        // Beats are read one at a time but written as one array, so they are gathered first. An
        // empty pattern is sent with length 0, and then data() may be null.
        std::vector<int32_t> pattern;
        for (uint32_t i = 0; i < metronome->GetPatternLength(); ++i) pattern.push_back(metronome->GetPatternBeat(i));
        copy->SetPattern(pattern.data(), static_cast<uint32_t>(pattern.size()));
        if (const auto track = Hold(metronome->GetTrack())) CopyTrack(*track.Get(), *Hold(copy->GetTrack()).Get());
    }
    to.SetInputDevice(Take(from.GetInputDevice()).c_str());
    for (uint32_t i = 0; i < from.GetInputPortCount(); ++i) {
        to.AddInputPort(from.GetInputPortID(i), Take(from.GetInputPortName(i)).c_str());
    }
    to.SetOutputDevice(Take(from.GetOutputDevice()).c_str());
    for (uint32_t i = 0; i < from.GetOutputPortCount(); ++i) {
        to.AddOutputPort(from.GetOutputPortID(i), Take(from.GetOutputPortName(i)).c_str());
    }
    for (uint32_t i = 0; i < from.GetClipGroupCount(); ++i) {
        const auto group = Hold(from.GetClipGroup(i));
        const auto copy = Hold(to.CreateClipGroup(group->GetID()));
        for (uint32_t k = 0; k < group->GetItemCount(); ++k) {
            // Group items are pairs of numbers and are passed on unchanged; no track or clip is
            // looked up for them here.
            uint32_t track = 0, clip = 0;
            group->GetItem(k, &track, &clip);
            copy->AddItem(track, clip);
        }
        copy->SetHue(group->GetHue());
        copy->SetName(Take(group->GetName()).c_str());
    }
    to.SetCurrentTime(from.GetCurrentTime());
    // From here on come getters that fill several out-values at once, each followed by the setter
    // that takes the same values in the same order.
    int64_t start = 0, duration = 0;
    from.GetSelection(&start, &duration);
    to.SetSelection(start, duration);
    int64_t viewStart = 0, viewDuration = 0;
    int32_t controlsWidth = 0, scrollOffset = 0;
    from.GetViewState(&viewStart, &viewDuration, &controlsWidth, &scrollOffset);
    to.SetViewState(viewStart, viewDuration, controlsWidth, scrollOffset);
    int32_t code = 0, frameRate = 0, customRate = 0;
    bool ntsc = false, dropFrame = false;
    from.GetTimeFormat(&code, &frameRate, &ntsc, &dropFrame, &customRate);
    to.SetTimeFormat(code, frameRate, ntsc, dropFrame, customRate);
    bool logarithmic = false;
    double panPower = 0;
    from.GetMixingOptions(&logarithmic, &panPower);
    to.SetMixingOptions(logarithmic, panPower);
    to.SetLinkToDefaultTimeSettings(from.GetLinkToDefaultTimeSettings());
    double bpm = 0;
    int32_t beatsPerBar = 0, noteLength = 0, subdivisions = 0;
    from.GetTempo(&bpm, &beatsPerBar, &noteLength, &subdivisions);
    to.SetTempo(bpm, beatsPerBar, noteLength, subdivisions);
    to.SetSmpteStart(from.GetSmpteStart());
    to.SetXmpMetadata(Take(from.GetXmpMetadata()).c_str());
    if (const auto properties = Hold(from.GetProperties())) {
        const auto copy = Hold(to.GetProperties());
        for (uint32_t i = 0; i < properties->GetCount(); ++i) {
            // The key is kept in a named string because the next statement needs its pointer
            // twice, to look up the value and to store it. Properties are added in source order,
            // and that order can be seen through GetKey.
            const std::u16string key = Take(properties->GetKey(i));
            copy->SetProperty(key.c_str(), Take(properties->GetValue(key.c_str())).c_str());
        }
    }
}

}  // namespace vspl::sim::test

// Forward declarations of every host interface, import side and export side.
#pragma once

namespace vspl {

// Names the interfaces without defining them, so headers can declare pointers to each other's
// classes without including one another. Calling a method, or wrapping a raw pointer in HostPtr,
// which calls AddRef, needs the defining header. In pairs such as HostClip and HostClipSource, the
// first serves import and the second export.
class HostObject;
class HostString;
class HostRegistrar;
class HostPathSource;
class HostMessageSink;
class HostSession;
class HostSessionSource;
class HostMediaFile;
class HostMediaFileSource;
class HostTrack;
class HostTrackSource;
class HostSendList;
class HostSendListSource;
class HostSendSlot;
class HostSendSlotSource;
class HostVideoTrack;
class HostVideoTrackSource;
class HostVideoClip;
class HostVideoClipSource;
class HostVideoFormat;
class HostVideoFormatSource;
class HostClip;
class HostClipSource;
class HostFade;
class HostFadeSource;
class HostClipStretch;
class HostClipStretchSource;
class HostClipProperties;
class HostClipPropertiesSource;
class HostEffectsRack;
class HostEffectsRackSource;
class HostRackSlot;
class HostRackSlotSource;
class HostComponent;
class HostComponentSource;
class HostParameterKeyframes;
class HostParameterKeyframesSource;
class HostClipGroup;
class HostClipGroupSource;
class HostMetronome;
class HostMetronomeSource;
class HostProperties;
class HostPropertiesSource;

}  // namespace vspl

// Track inputs and outputs, the accepted-and-ignored panner, and the audio
// device with its ports.
#pragma once

#include "format/writing.h"
#include "host/session.h"
#include "host/track.h"

namespace vspl {

class ReaderContext;

void StartTrackInput(ReaderContext& context, const AttributeMap& attributes);
void StartTrackOutput(ReaderContext& context, const AttributeMap& attributes);
void StartAudioDevice(ReaderContext& context, const AttributeMap& attributes);
void StartInputPort(ReaderContext& context, const AttributeMap& attributes);
void StartOutputPort(ReaderContext& context, const AttributeMap& attributes);

// `trackOutput`, then `trackInput`.
bool WriteTrackRouting(const WriteContext& out, int32_t outputTrackId, int32_t inputId, int32_t hardwareOutputId);
bool WriteAudioDeviceSection(const WriteContext& out, HostPtr<HostSessionSource> source);

}  // namespace vspl

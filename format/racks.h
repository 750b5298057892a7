// Effects racks, their slots, and the `component` element that every part of
// the session carries, with its parameters.
#pragma once

#include "format/writing.h"
#include "host/rack.h"

namespace vspl {

class ReaderContext;

void StartTrackRack(ReaderContext& context, const AttributeMap& attributes);
void StartClipRack(ReaderContext& context, const AttributeMap& attributes);
void StartRackComponent(ReaderContext& context, const AttributeMap& attributes);
void StartSlot(ReaderContext& context, const AttributeMap& attributes);
void EndSlot(ReaderContext& context);
void StartSlotComponent(ReaderContext& context, const AttributeMap& attributes);
void EndSlotComponent(ReaderContext& context);
void EndPresetChunkData(ReaderContext& context);
void StartParameter(ReaderContext& context, const AttributeMap& attributes);
void StartComponentChannelMap(ReaderContext& context, const AttributeMap& attributes);
void StartComponentChannel(ReaderContext& context, const AttributeMap& attributes);

// Applies a component element's attributes to the current component, which
// its context selected before.
void ReadComponentAttributes(ReaderContext& context, const AttributeMap& attributes);
// The end of every component but a slot's: derived power, then the component
// is let go.
void EndComponent(ReaderContext& context);

// Each writes nothing and succeeds for a null object.
bool WriteRack(const WriteContext& out, HostPtr<HostEffectsRackSource> rack);
bool WriteComponent(const WriteContext& out, const String& id, HostPtr<HostComponentSource> component);

}  // namespace vspl

/*
 * Carries audio devices, their ports and track routing between XML and the host. Track inputs and
 * outputs are only staged in the shared area state, while devices and ports go straight to the
 * session as their elements start. An id of -1 stands for a missing one when reading. For writing,
 * one routine serves input and output ports through member function pointers.
 */
#include "format/routing.h"

#include "serializer/reader_context.h"

namespace vspl {

// Names are compared as views: a different length answers at once.
using namespace std::string_view_literals;

namespace {

struct Port {
    int32_t id = -1;
    String name;
};

// A port lacking either attribute is still handed to the session, with id -1 or an empty name.
Port ReadPort(const AttributeMap& attributes) {
    Port port;
    if (const String* value = FindAttribute(attributes, u"id")) ParseInt32(*value, port.id);
    if (const String* value = FindAttribute(attributes, u"name")) port.name = *value;
    return port;
}

// Output port names leave out control characters.
String PrintableText(HostString* text) {
    // The holder lasts until the function returns, because the characters are read from the host's
    // string throughout the loop.
    const HostPtr<HostString> held(text);
    if (!held) return {};
    const uint32_t length = held->GetLength();
    const char16_t* chars = held->GetChars();
    String printable;
    if (length == 0 || !chars) return printable;
    for (uint32_t position = 0; position < length; ++position) {
        // Drops code units below U+0020, such as tabs and line breaks, without putting a space in
        // their place: "Out", a tab and "1" become "Out1".
        if (chars[position] >= u' ') printable += chars[position];
    }
    return printable;
}

using PortName = HostString* (HostSessionSource::*)(uint32_t);
using PortId = int32_t (HostSessionSource::*)(uint32_t);
using PortCount = uint32_t (HostSessionSource::*)();

// The count is asked anew after every port.
bool WritePorts(const WriteContext& out, HostSessionSource& source, const char16_t* element, PortCount getCount,
                PortId getId, PortName getName, bool printableNames) {
    for (uint32_t position = 0; position < (source.*getCount)(); ++position) {
        const int32_t id = (source.*getId)(position);
        HostString* name = (source.*getName)(position);
        // The raw name goes to exactly one of the two copying functions; PrintableText puts it in
        // a holder, so it must not be used again after this.
        const AttributeMap attributes{{u"id", FormatInt32(id)},
                                      {u"name", printableNames ? PrintableText(name) : CopyText(name)}};
        if (!WriteEmptyElement(out, element, attributes)) return false;
    }
    return true;
}

}  // namespace

void StartTrackInput(ReaderContext& context, const AttributeMap& attributes) {
    StagedTrack& track = context.area.track;
    // Reset first, so that an input staged for an earlier track does not carry over to one without
    // `inputID`.
    track.inputId = -1;
    if (const String* value = FindAttribute(attributes, u"inputID")) ParseInt32(*value, track.inputId);
}

// Only `type` "trackID" names a track; anything else is a hardware output.
void StartTrackOutput(ReaderContext& context, const AttributeMap& attributes) {
    StagedTrack& track = context.area.track;
    // Both targets are cleared so that at most one is set afterwards: `outputID` 5 with type
    // "trackID" stages track 5 and hardware output -1, and another type stages them the other way
    // round.
    track.outputTrackId = -1;
    track.hardwareOutputId = -1;
    const String* type = FindAttribute(attributes, u"type");
    int32_t outputId = -1;
    if (const String* value = FindAttribute(attributes, u"outputID")) ParseInt32(*value, outputId);
    if (type && *type == u"trackID"sv) {
        track.outputTrackId = outputId;
    } else {
        track.hardwareOutputId = outputId;
    }
}

void StartAudioDevice(ReaderContext& context, const AttributeMap& attributes) {
    context.session->SetInputDevice(AttributeText(attributes, u"inputID").c_str());
    context.session->SetOutputDevice(AttributeText(attributes, u"outputID").c_str());
}

void StartInputPort(ReaderContext& context, const AttributeMap& attributes) {
    const Port port = ReadPort(attributes);
    context.session->AddInputPort(port.id, port.name.c_str());
}

void StartOutputPort(ReaderContext& context, const AttributeMap& attributes) {
    const Port port = ReadPort(attributes);
    context.session->AddOutputPort(port.id, port.name.c_str());
}

// An output track id of 0 or below means the hardware output.
bool WriteTrackRouting(const WriteContext& out, int32_t outputTrackId, int32_t inputId, int32_t hardwareOutputId) {
    // Track id 7 is written as type "trackID" with output 7, and the hardware id is then not
    // recorded. The -1 that reading stages for a track without a target track falls on the
    // hardware side.
    const bool toTrack = outputTrackId > 0;
    const AttributeMap output{{u"type", toTrack ? u"trackID" : u"hardwareOutput"},
                              {u"outputID", FormatInt32(toTrack ? outputTrackId : hardwareOutputId)}};
    return WriteEmptyElement(out, u"trackOutput", output) &&
           WriteEmptyElement(out, u"trackInput", {{u"inputID", FormatInt32(inputId)}});
}

bool WriteAudioDeviceSection(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const AttributeMap attributes{{u"inputID", CopyText(source->GetInputDevice())},
                                  {u"outputID", CopyText(source->GetOutputDevice())}};
    if (!out.xml.StartElement(u"audioDevice", attributes)) return false;
    HostSessionSource& session = *source;
    // The last argument filters control characters: input port names are copied whole, output port
    // names are not.
    if (!WritePorts(out, session, u"inputPort", &HostSessionSource::GetInputPortCount,
                    &HostSessionSource::GetInputPortID, &HostSessionSource::GetInputPortName, false) ||
        !WritePorts(out, session, u"outputPort", &HostSessionSource::GetOutputPortCount,
                    &HostSessionSource::GetOutputPortID, &HostSessionSource::GetOutputPortName, true))
        return false;
    return out.xml.EndElement();
}

}  // namespace vspl

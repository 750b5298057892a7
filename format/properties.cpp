/*
 * Moves the session's key and value properties and its XMP packet between XML and the host.
 * Reading spreads a property over several calls that share the area state: the section's start
 * stores the host's holder, a property's start stores its key, and its end pairs that key with the
 * element's text. Writing walks the properties by index and looks up each value by its key.
 */
#include "format/properties.h"

#include "host/properties.h"
#include "serializer/reader_context.h"

namespace vspl {

void StartSessionProperties(ReaderContext& context, const AttributeMap&) {
    context.area.properties.Reset(context.session->GetProperties());
}

void StartProperty(ReaderContext& context, const AttributeMap& attributes) {
    context.area.propertyKey = AttributeText(attributes, u"key");
}

// Without a holder from the host the values are dropped.
void EndProperty(ReaderContext& context) {
    Trim(context.text);
    if (context.area.properties)
        context.area.properties->SetProperty(context.area.propertyKey.c_str(), context.text.c_str());
}

// The packet arrives as the element's character data.
void EndXmpMetadata(ReaderContext& context) {
    Trim(context.text);
    context.session->SetXmpMetadata(context.text.c_str());
    context.ProgressStep();
}

bool WriteXmpMetadata(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const String packet = CopyText(source->GetXmpMetadata());
    // XMP is itself XML, so CDATA carries its markup without escaping.
    return out.xml.StartElement(u"xmpMetadata", {}) && out.xml.AddCData(packet) && out.xml.EndElement();
}

// An empty value gives a `property` element with only its key.
bool WriteProperties(const WriteContext& out, HostPtr<HostSessionSource> source) {
    const HostPtr<HostPropertiesSource> properties(source->GetProperties());
    if (!out.xml.StartElement(u"properties", {})) return false;
    // A null holder counts as zero properties, so an empty `properties` element is still written.
    const uint32_t count = properties ? properties->GetCount() : 0;
    for (uint32_t index = 0; index < count; ++index) {
        const String key = CopyText(properties->GetKey(index));
        const String value = CopyText(properties->GetValue(key.c_str()));
        if (!out.xml.StartElement(u"property", {{u"key", key}})) return false;
        if (!value.empty() && !out.xml.AddText(value)) return false;
        if (!out.xml.EndElement()) return false;
    }
    return out.xml.EndElement();
}

}  // namespace vspl

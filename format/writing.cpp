/*
 * Turns host strings into owned text and writes childless elements.
 */
#include "format/writing.h"

namespace vspl {

String CopyText(HostString* text) {
    const HostPtr<HostString> held(text);
    if (!held) return {};
    const char16_t* chars = held->GetChars();
    // A string cannot be built from a null pointer, so that case becomes empty.
    return chars ? String(chars) : String();
}

bool WriteEmptyElement(const WriteContext& out, const char16_t* name, const AttributeMap& attributes) {
    return out.xml.StartElement(name, attributes) && out.xml.EndElement();
}

}  // namespace vspl

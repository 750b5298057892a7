// Characters that the XML library's serializer writes as they stand, or
// refuses, although a reader would not give them back: the writer has them
// written as character references instead.
//
// The serializer cannot be told to write a character reference. So before
// it runs, each such character in a text or attribute is replaced by a
// placeholder (a marker and four hex digits, all from the noncharacters
// U+FDD0 to U+FDEF, which XML allows and no session needs), and afterwards
// each placeholder in the output is replaced by the reference. Every
// character of that range is itself written as a reference, so no text can
// pass for a placeholder.
#pragma once

#include <string>

#include "xml/values.h"

namespace vspl {

// C0 controls other than tab, line feed and carriage return: XML 1.0 cannot
// hold them at all, XML 1.1 only as character references.
bool NeedsXml11(char16_t unit);

// In an XML 1.1 document: the C0 controls above, the C1 controls (refused
// by the serializer, or read as a line end for U+0085), U+2028 (read as a
// line end), and the placeholder range.
bool NeedsReference(char16_t unit);
bool HasReferenceNeeds(const String& text);

String WithPlaceholders(const String& text);
// `output` is the serializer's UTF-8; placeholders become "&#xH;".
std::string ResolvePlaceholders(const std::string& output);

}  // namespace vspl

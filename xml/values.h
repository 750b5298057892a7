// Text forms of the values in a session document: numbers, booleans and
// binary payloads, to and from UTF-16.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vspl {

using String = std::u16string;

// The attributes of one element, ordered by UTF-16 code units: the order in
// which handlers read them and writers emit them. Looked up by a name
// literal without making a string of it.
using AttributeMap = std::map<String, String, std::less<>>;

String Widen(const char* ascii);  // an 8-bit literal, unit by unit

String FormatInt32(int32_t value);
String FormatUInt32(uint32_t value);
String FormatInt64(int64_t value);
// At most 7 significant digits for a float, 16 for a double. Infinity is
// written as the largest finite value of the type, with its sign, so that it
// reads back as a number ("as low as it goes" stays so, round trip after
// round trip); NaN, which no text reads back as, is written as `ifNaN`, the
// default the reader gives the field.
String FormatFloat(float value, float ifNaN);
String FormatDouble(double value, double ifNaN);
inline String FormatBool(bool value) { return value ? u"true" : u"false"; }

// "," is read as "."; leading white space is skipped and trailing text
// ignored; text that is no number reads as 0.
float ParseFloat(const String& text);
double ParseDouble(const String& text);
// The lenient boolean: exactly "true" or exactly "1".
bool ParseBool(const String& text);
// The strict boolean: exactly "true".
inline bool ParseStrictBool(const String& text) { return text == u"true"; }

// Integer readers: `value` keeps its default when the text is no number.
void ParseInt32(const String& text, int32_t& value);
void ParseUInt32(const String& text, uint32_t& value);
void ParseInt64(const String& text, int64_t& value);

String EncodeBinary(const std::vector<uint8_t>& bytes);  // empty on failure
bool DecodeBinary(const String& text, std::vector<uint8_t>& bytes);

// Removes spaces, tabs, line feeds and carriage returns at both ends.
void Trim(String& text);

// The attribute's value, or null when the element has none of that name.
const String* FindAttribute(const AttributeMap& attributes, const char16_t* name);
// The attribute's value, or the empty text when the element has none.
const String& AttributeText(const AttributeMap& attributes, const char16_t* name);

}  // namespace vspl

// The value forms: every number, boolean and payload written reads back, and
// no text makes a reader misbehave.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver.h"
#include "xml/values.h"

namespace {

using vspl::String;
using vspl::fuzz::Fail;

template <class Value>
Value Take(const uint8_t* data, size_t size) {
    Value value{};
    std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
    return value;
}

String Units(const uint8_t* data, size_t size) {
    String text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    return text;
}

std::string Narrow(const String& text) {
    std::string narrow;
    for (char16_t c : text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

template <class Value>
void CheckInteger(Value value, String (*format)(Value), void (*parse)(const String&, Value&)) {
    const String text = format(value);
    Value back = value ^ 1;
    parse(text, back);
    if (back != value) Fail("integer " + Narrow(text) + " reads back as " + std::to_string(back));
}

// A finite value reads back within the written precision (one unit of the
// last written digit), and its text is a
// fixed point: written again it gives the same text.
template <class Value>
void CheckFloating(Value value, String (*format)(Value), Value (*parse)(const String&), double tolerance) {
    if (!std::isfinite(value)) {
        format(value);
        return;
    }
    const String text = format(value);
    const Value back = parse(text);
    if (format(back) != text) Fail("floating " + Narrow(text) + " is written again as " + Narrow(format(back)));
    const double scale = std::fabs(static_cast<double>(value));
    if (std::fabs(static_cast<double>(back) - static_cast<double>(value)) > tolerance * scale)
        Fail("floating " + Narrow(text) + " is too far from its value");
}

// Any text: the readers answer without fault, and a payload that decodes is
// the canonical form of its bytes.
void CheckText(const String& text) {
    int32_t signed32 = 7;
    uint32_t unsigned32 = 7;
    int64_t signed64 = 7;
    vspl::ParseInt32(text, signed32);
    vspl::ParseUInt32(text, unsigned32);
    vspl::ParseInt64(text, signed64);
    vspl::ParseFloat(text);
    vspl::ParseDouble(text);
    vspl::ParseBool(text);
    std::vector<uint8_t> bytes;
    if (vspl::DecodeBinary(text, bytes) && vspl::EncodeBinary(bytes) != text)
        Fail("payload " + Narrow(text) + " decodes but is not written back the same");
    String trimmed = text;
    vspl::Trim(trimmed);
    if (!trimmed.empty() && (trimmed.front() == u' ' || trimmed.back() == u'\n')) Fail("trim of " + Narrow(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckInteger<int32_t>(Take<int32_t>(data, size), vspl::FormatInt32, vspl::ParseInt32);
    CheckInteger<uint32_t>(Take<uint32_t>(data, size), vspl::FormatUInt32, vspl::ParseUInt32);
    CheckInteger<int64_t>(Take<int64_t>(data, size), vspl::FormatInt64, vspl::ParseInt64);
    CheckFloating<float>(
        Take<float>(data, size), [](float value) { return vspl::FormatFloat(value, 0.0f); }, vspl::ParseFloat, 1e-6);
    CheckFloating<double>(
        Take<double>(data, size), [](double value) { return vspl::FormatDouble(value, 0.0); }, vspl::ParseDouble,
        1e-15);

    const bool flag = size > 0 && (data[0] & 1);
    if (vspl::ParseBool(vspl::FormatBool(flag)) != flag || vspl::ParseStrictBool(vspl::FormatBool(flag)) != flag)
        Fail("boolean does not read back");

    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<uint8_t> decoded;
    if (!vspl::DecodeBinary(vspl::EncodeBinary(bytes), decoded) || decoded != bytes)
        Fail("payload of " + std::to_string(size) + " bytes does not read back");

    CheckText(Units(data, size));
    String bytesAsText(data, data + size);  // the same bytes as ASCII-range text
    CheckText(bytesAsText);
    return 0;
}

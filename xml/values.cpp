#include "xml/values.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <locale>
#include <sstream>

#include "host/qelcore.h"

namespace vspl {
namespace {

using qelcore::utility::AsciiToUTF16;

template <class Number>
Number ParseFloating(const String& text) {
    // Non-ASCII text cannot be part of a number; it ends the extraction.
    std::string narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) {
        if (c > 0x7F) break;
        narrow += c == u',' ? '.' : static_cast<char>(c);
    }
    std::istringstream stream(narrow);
    stream.imbue(std::locale::classic());
    Number value{};
    stream >> value;
    return stream.fail() || stream.bad() ? Number{} : value;
}

template <class... Args>
String Format(const char* format, Args... args) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, format, args...);
    return AsciiToUTF16(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

constexpr int kStringToNumberOptions = 2;

}  // namespace

String Widen(const char* ascii) { return AsciiToUTF16(ascii, std::strlen(ascii)); }

String FormatInt32(int32_t value) { return Format("%i", value); }
String FormatUInt32(uint32_t value) { return Format("%u", value); }
String FormatInt64(int64_t value) { return Format("%lli", static_cast<long long>(value)); }

String FormatFloat(float value) { return qelcore::utility::NumberToString(value, 1, 7, 5, 31); }
String FormatDouble(double value) { return qelcore::utility::NumberToString(value, 1, 16, 5, 31); }

float ParseFloat(const String& text) { return ParseFloating<float>(text); }
double ParseDouble(const String& text) { return ParseFloating<double>(text); }

bool ParseBool(const String& text) { return text == u"true" || text == u"1"; }

void ParseInt32(const String& text, int32_t& value) {
    qelcore::utility::StringToNumber(value, text, kStringToNumberOptions);
}
void ParseUInt32(const String& text, uint32_t& value) {
    qelcore::utility::StringToNumber(value, text, kStringToNumberOptions);
}
void ParseInt64(const String& text, int64_t& value) {
    qelcore::utility::StringToNumber(value, text, kStringToNumberOptions);
}

String EncodeBinary(const std::vector<uint8_t>& bytes) {
    std::string text;
    if (!qelcore::utility::EncodeBinaryDataToUTF8String(bytes.data(), bytes.size(), text)) return {};
    return qelcore::utility::UTF8to16(text);
}

bool DecodeBinary(const String& text, std::vector<uint8_t>& bytes) {
    return qelcore::utility::DecodeBinaryDataFromUTF8String(qelcore::utility::UTF16to8(text), bytes);
}

void Trim(String& text) {
    constexpr char16_t kBlank[] = u" \t\n\r";
    const size_t first = text.find_first_not_of(kBlank);
    if (first == String::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(kBlank) + 1);
    text.erase(0, first);
}

const String* FindAttribute(const AttributeMap& attributes, const char16_t* name) {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
}

}  // namespace vspl

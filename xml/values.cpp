#include "xml/values.h"

#include <cstring>
#include <cctype>
#include <cmath>
#include <charconv>
#include <limits>
#include <string_view>

#include "host/qelcore.h"

namespace vspl {
namespace {

using qelcore::utility::AsciiToUTF16;

// The longest prefix of the text (after leading white space) that forms a
// decimal number; "," counts as ".". Nothing that forms one reads as 0.
template <class Number>
Number ParseFloating(const String& text) {
    // Numbers are short: the narrow copy lives on the stack unless the text is long.
    char local[64];
    std::string longText;
    char* narrow = local;
    if (text.size() > sizeof local) {
        longText.resize(text.size());
        narrow = longText.data();
    }
    size_t length = 0;
    for (char16_t c : text) {
        if (c > 0x7F) break;  // nothing beyond ASCII is part of a number
        narrow[length++] = c == u',' ? '.' : static_cast<char>(c);
    }
    const char* first = narrow;
    const char* const end = narrow + length;
    while (first != end && std::isspace(static_cast<unsigned char>(*first))) ++first;
    if (first != end && *first == '+' && first + 1 != end && first[1] != '-') ++first;
    const char* digits = first != end && *first == '-' ? first + 1 : first;
    if (digits == end || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return Number{};
    Number value{};
    const auto [last, error] = std::from_chars(first, end, value, std::chars_format::general);
    return error == std::errc() ? value : Number{};
}

// The text "%i", "%u" and "%lli" give: plain decimal digits, "-" for a
// negative value, no sign, grouping or leading zeros otherwise.
template <class Integer>
String FormatDecimal(Integer value) {
    char buffer[24];
    const auto [last, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return AsciiToUTF16(buffer, error == std::errc() ? static_cast<size_t>(last - buffer) : 0);
}

constexpr int kStringToNumberOptions = 2;

template <class Number>
Number Finite(Number value, Number ifNaN) {
    if (std::isnan(value)) return ifNaN;
    if (std::isinf(value)) return std::copysign(std::numeric_limits<Number>::max(), value);
    return value;
}

}  // namespace

String Widen(const char* ascii) { return AsciiToUTF16(ascii, std::strlen(ascii)); }

String FormatInt32(int32_t value) { return FormatDecimal(value); }
String FormatUInt32(uint32_t value) { return FormatDecimal(value); }
String FormatInt64(int64_t value) { return FormatDecimal(value); }

String FormatFloat(float value, float ifNaN) {
    return qelcore::utility::NumberToString(Finite(value, ifNaN), 1, 7, 5, 31);
}
// Rounded to sixteen digits, the largest doubles come out past the largest
// finite one, a text that would read back as no number, that is 0: such a
// text is stepped one unit of its last digit toward zero.
String FormatDouble(double value, double ifNaN) {
    value = Finite(value, ifNaN);
    String text = qelcore::utility::NumberToString(value, 1, 16, 5, 31);
    if (!(std::fabs(value) >= 1e308 && ParseDouble(text) == 0)) return text;
    const size_t exponent = text.find_first_of(u"eE");
    if (exponent == String::npos) return text;
    for (size_t digit = exponent; digit-- > 0;) {
        if (text[digit] == u'.') continue;
        if (text[digit] < u'0' || text[digit] > u'9') break;
        if (text[digit] != u'0') {
            --text[digit];
            break;
        }
        text[digit] = u'9';
    }
    return text;
}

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

// An element has a handful of attributes: a walk that tells names apart by
// their length first costs less than the tree's ordered comparisons.
const String* FindAttribute(const AttributeMap& attributes, const char16_t* name) {
    const std::u16string_view wanted(name);
    if (attributes.size() > 16) {
        const auto found = attributes.find(wanted);
        return found == attributes.end() ? nullptr : &found->second;
    }
    for (const auto& [key, value] : attributes) {
        if (key.size() == wanted.size() && std::u16string_view(key) == wanted) return &value;
    }
    return nullptr;
}

const String& AttributeText(const AttributeMap& attributes, const char16_t* name) {
    static const String empty;
    const String* value = FindAttribute(attributes, name);
    return value ? *value : empty;
}

}  // namespace vspl

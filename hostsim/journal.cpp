/*
 * Turns values into single-line text for journal lines and for the session dump. Strings come out
 * in double quotes with JSON-style escapes, numbers in their shortest exact form, and null
 * pointers as a bare null, so null and empty stay distinct. The formatted arguments are then
 * joined into one call line. Nothing here keeps state between calls, so equal input gives equal
 * text and results can be compared as strings.
 */
#include "hostsim/journal.h"

#include <array>
#include <charconv>

#include "host/qelcore.h"

namespace vspl::sim::journal {
namespace {

void AppendEscape(std::string& out, uint32_t unit) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

// Escapes that JSON names by letter, or 0.
char ShortEscape(uint32_t c) {
    switch (c) {
        case '"': return '"';
        case '\\': return '\\';
        case '\b': return 'b';
        case '\f': return 'f';
        case '\n': return 'n';
        case '\r': return 'r';
        case '\t': return 't';
        default: return 0;
    }
}

// Without a format or precision, std::to_chars gives the fewest digits that read back as the same
// value, regardless of locale: 0.1f gives "0.1". It adds no terminator, so result.ptr marks the
// end.
template <class Value>
std::string ShortestOf(Value value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string Quote(std::u16string_view text) {
    std::string out = "\"";
    // Text that needs no escape is gathered and converted to UTF-8 in one go.
    std::u16string plain;
    const auto flush = [&] {
        out += qelcore::utility::UTF16to8(plain);
        plain.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            plain += unit;
            plain += text[++i];
            continue;
        }
        const char letter = ShortEscape(unit);
        if (!letter && unit >= 0x20 && !IsHigh(unit) && !IsLow(unit)) {
            plain += unit;
            continue;
        }
        // The gathered text has to go out before the escape, or the characters would change order.
        flush();
        if (letter) {
            out += '\\';
            out += letter;
        } else {
            AppendEscape(out, unit);
        }
    }
    flush();
    out += '"';
    return out;
}

std::string Quote(std::string_view bytes) {
    std::string out = "\"";
    for (const char byte : bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (const char letter = ShortEscape(c)) {
            out += '\\';
            out += letter;
        } else if (c < 0x20 || c > 0x7F) {
            AppendEscape(out, c);
        } else {
            out += byte;
        }
    }
    out += '"';
    return out;
}

std::string Shortest(float value) { return ShortestOf(value); }
std::string Shortest(double value) { return ShortestOf(value); }

std::string Argument(bool value) { return value ? "true" : "false"; }
std::string Argument(float value) { return Shortest(value); }
std::string Argument(double value) { return Shortest(value); }
std::string Argument(std::nullptr_t) { return "null"; }
std::string Argument(const char16_t* text) { return text ? Quote(std::u16string_view(text)) : "null"; }
std::string Argument(const char* text) { return text ? Quote(std::string_view(text)) : "null"; }

std::string Argument(Bytes bytes) {
    if (!bytes.data) return "null";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (uint32_t i = 0; i < bytes.size; ++i) {
        out += kHex[bytes.data[i] >> 4];
        out += kHex[bytes.data[i] & 0xF];
    }
    out += '"';
    return out;
}

std::string Argument(Integers integers) {
    if (!integers.data) return "null";
    std::string out = "[";
    for (uint32_t i = 0; i < integers.count; ++i) {
        if (i) out += ", ";
        out += std::to_string(integers.data[i]);
    }
    out += ']';
    return out;
}

std::string Argument(Texts texts) {
    if (!texts.items) return "null";
    std::string out = "[";
    // The count is signed here, so zero or a negative count gives "[]".
    for (int32_t i = 0; i < texts.count; ++i) {
        if (i) out += ", ";
        out += Argument(texts.items[i]);
    }
    out += ']';
    return out;
}

// Expects arguments that are already formatted and adds no quotes: "1" and "null" give
// "Name.Operation(1, null)".
std::string Line(std::string_view interfaceName, std::string_view operation,
                 std::initializer_list<std::string> arguments) {
    std::string out;
    out.append(interfaceName).append(".").append(operation).append("(");
    bool first = true;
    for (const std::string& argument : arguments) {
        if (!first) out += ", ";
        out += argument;
        first = false;
    }
    out += ')';
    return out;
}

}  // namespace vspl::sim::journal

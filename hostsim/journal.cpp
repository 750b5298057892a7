#include "hostsim/journal.h"

#include <array>
#include <charconv>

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

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (const char letter = ShortEscape(unit)) {
            out += '\\';
            out += letter;
        } else if (unit < 0x20) {
            AppendEscape(out, unit);
        } else if (IsHigh(unit) && i + 1 < text.size() && IsLow(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(unit) || IsLow(unit)) {
            AppendEscape(out, unit);
        } else {
            AppendUtf8(out, unit);
        }
    }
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
    for (int32_t i = 0; i < texts.count; ++i) {
        if (i) out += ", ";
        out += Argument(texts.items[i]);
    }
    out += ']';
    return out;
}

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

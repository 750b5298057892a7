#include "xml/char_references.h"

#include <cstdio>

namespace vspl {
namespace {

constexpr char16_t kMarker = 0xFDD0;
constexpr char16_t kFirstDigit = 0xFDE0;  // U+FDE0 to U+FDEF: the hex digits 0 to F

bool IsPlaceholderUnit(char16_t unit) { return unit >= kMarker && unit <= 0xFDEF; }

// The UTF-8 of U+FDxx is EF B7 yy, with yy = 0x80 + (xx - 0xC0).
constexpr unsigned char kLead = 0xEF;
constexpr unsigned char kSecond = 0xB7;
constexpr unsigned char kMarkerLast = 0x90;
constexpr unsigned char kFirstDigitLast = 0xA0;

}  // namespace

bool NeedsXml11(char16_t unit) { return unit < 0x20 && unit != u'\t' && unit != u'\n' && unit != u'\r'; }

bool NeedsReference(char16_t unit) {
    return NeedsXml11(unit) || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || IsPlaceholderUnit(unit);
}

bool HasReferenceNeeds(const String& text) {
    for (char16_t unit : text) {
        if (NeedsReference(unit)) return true;
    }
    return false;
}

String WithPlaceholders(const String& text) {
    String out;
    out.reserve(text.size() + 16);
    for (char16_t unit : text) {
        if (!NeedsReference(unit)) {
            out += unit;
            continue;
        }
        out += kMarker;
        for (int shift = 12; shift >= 0; shift -= 4) out += static_cast<char16_t>(kFirstDigit + ((unit >> shift) & 0xF));
    }
    return out;
}

std::string ResolvePlaceholders(const std::string& output) {
    std::string out;
    out.reserve(output.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(output[i]); };
    const auto isDigit = [&](size_t i) {
        return i + 2 < output.size() && byte(i) == kLead && byte(i + 1) == kSecond && byte(i + 2) >= kFirstDigitLast &&
               byte(i + 2) <= kFirstDigitLast + 0xF;
    };
    size_t i = 0;
    while (i < output.size()) {
        const bool marker = i + 2 < output.size() && byte(i) == kLead && byte(i + 1) == kSecond &&
                            byte(i + 2) == kMarkerLast;
        if (marker && isDigit(i + 3) && isDigit(i + 6) && isDigit(i + 9) && isDigit(i + 12)) {
            unsigned value = 0;
            for (size_t digit = i + 3; digit <= i + 12; digit += 3) value = value * 16 + (byte(digit + 2) - kFirstDigitLast);
            char reference[12];
            std::snprintf(reference, sizeof reference, "&#x%X;", value);
            out += reference;
            i += 15;
        } else {
            out += output[i++];
        }
    }
    return out;
}

}  // namespace vspl

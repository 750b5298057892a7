/*
 * Turns session values into the texts and codes used in a DAWproject archive and back, mostly in
 * pairs: ids, colours and channel counts. The functions share no state and can be called in any
 * order. Text that does not fit gives an empty result instead of an exception, so callers check
 * the result. A hue comes back only nearly the same, as the colour text keeps eight bits for each
 * channel.
 */
#include "tools/dawproject_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace vspl::tool {

std::string MakeId(std::string_view prefix, std::initializer_list<int64_t> numbers) {
    std::string id(prefix);
    bool first = true;
    for (const int64_t number : numbers) {
        if (!first) id += '_';
        // The sign becomes an "m": prefix "track" with -1 gives "trackm1", which ParseId turns
        // back into -1.
        id += number < 0 ? "m" + std::to_string(-number) : std::to_string(number);  // "-" is no NCName start
        first = false;
    }
    return id;
}

std::vector<int64_t> ParseId(std::string_view id, std::string_view prefix) {
    if (!id.starts_with(prefix)) return {};
    std::vector<int64_t> numbers;
    std::string_view rest = id.substr(prefix.size());
    while (true) {
        const bool negative = rest.starts_with('m');
        if (negative) rest.remove_prefix(1);
        int64_t number = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        // One bad part spoils the whole id: "device3_" gives no numbers, not just the 3, because
        // no digit follows the "_".
        if (error != std::errc() || end == rest.data()) return {};
        numbers.push_back(negative ? -number : number);
        rest.remove_prefix(static_cast<size_t>(end - rest.data()));
        if (rest.empty()) return numbers;
        if (rest.front() != '_') return {};
        rest.remove_prefix(1);
    }
}

std::string ColourOfHue(double hue) {
    if (!(hue >= 0.0) || !std::isfinite(hue)) return {};
    // A hue of 0.25 gives 1.5: sector 1, halfway, so red is 0.5 and green 1, which is "#80FF00". A
    // hue of 1 wraps round to red.
    const double sector = std::fmod(hue, 1.0) * 6.0;
    const int whole = static_cast<int>(sector);
    const double rising = sector - whole;
    double red = 0, green = 0, blue = 0;
    switch (whole) {
        case 0: red = 1, green = rising; break;
        case 1: red = 1 - rising, green = 1; break;
        case 2: green = 1, blue = rising; break;
        case 3: green = 1 - rising, blue = 1; break;
        case 4: red = rising, blue = 1; break;
        default: red = 1, blue = 1 - rising; break;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(std::lround(red * 255)),
                  static_cast<unsigned>(std::lround(green * 255)), static_cast<unsigned>(std::lround(blue * 255)));
    return text;
}

std::optional<double> HueOfColour(std::string_view colour) {
    if (colour.size() != 7 || colour[0] != '#') return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(colour.data() + 1, colour.data() + 7, value, 16);
    if (error != std::errc() || end != colour.data() + 7) return std::nullopt;
    const double red = (value >> 16) / 255.0, green = ((value >> 8) & 0xFF) / 255.0, blue = (value & 0xFF) / 255.0;
    const double high = std::max({red, green, blue}), low = std::min({red, green, blue});
    // A grey has no hue, and the range below would be a zero divisor.
    if (high == low) return std::nullopt;
    const double range = high - low;
    double sector;
    if (high == red) {
        sector = (green - blue) / range;
        // Hues between magenta and red come out negative: "#FF00FF" gives -1, then 5, so 0.83.
        if (sector < 0) sector += 6;
    } else if (high == green) {
        sector = 2 + (blue - red) / range;
    } else {
        sector = 4 + (red - green) / range;
    }
    return sector / 6.0;
}

std::string NumberText(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// A float has its own overload because 0.1f widened to double would print as
// "0.10000000149011612".
std::string NumberText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

int ChannelsOfType(uint32_t channelType) {
    return channelType == 1 || channelType == 2 || channelType == 6 ? static_cast<int>(channelType) : 0;
}

uint32_t TypeOfChannels(int channels) {
    return channels == 1 || channels == 2 || channels == 6 ? static_cast<uint32_t>(channels) : 0;
}

}  // namespace vspl::tool

// Text forms of the calls the in-memory host journals, one line a call:
// Interface.Operation(arguments).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vspl::sim::journal {

// A byte buffer, written as a quoted lowercase hex string.
struct Bytes {
    const uint8_t* data;
    uint32_t size;
};

// An integer array, written as [1, 2].
struct Integers {
    const int32_t* data;
    uint32_t count;
};

// An array of UTF-16 strings, written as ["a", "b"].
struct Texts {
    const char16_t* const* items;
    int32_t count;
};

// A JSON string literal of UTF-16 text: quotes, backslashes and control
// characters escaped, unpaired surrogates as \uXXXX, the rest in UTF-8.
std::string Quote(std::u16string_view text);
std::string Quote(std::string_view bytes);  // 8-bit text, bytes above 0x7F as \u00XX

// The shortest text that reads back to the same value.
std::string Shortest(float value);
std::string Shortest(double value);

std::string Argument(bool value);
std::string Argument(float value);
std::string Argument(double value);
std::string Argument(std::nullptr_t);
std::string Argument(const char16_t* text);  // null as `null`
std::string Argument(const char* text);      // null as `null`
std::string Argument(Bytes bytes);           // null data as `null`
std::string Argument(Integers integers);     // null data as `null`
std::string Argument(Texts texts);           // null items as `null`

template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char> &&
             !std::same_as<Integer, char16_t>)
std::string Argument(Integer value) {
    return std::to_string(value);
}

// Interface.Operation(a, b, ...) from already formatted arguments.
std::string Line(std::string_view interfaceName, std::string_view operation,
                 std::initializer_list<std::string> arguments);

template <class... Arguments>
std::string Call(std::string_view interfaceName, std::string_view operation, const Arguments&... arguments) {
    return Line(interfaceName, operation, {Argument(arguments)...});
}

}  // namespace vspl::sim::journal

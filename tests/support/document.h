// Pieces of a written document, for tests that compare part of an export.
#pragma once

#include <string>

namespace vspl::test {

// The lines of `document` from the first one holding `from` through the next
// one holding `to`, without their indentation.
inline std::string Fragment(const std::string& document, const std::string& from, const std::string& to) {
    size_t start = document.find(from);
    if (start == std::string::npos) return "<" + from + " not found>";
    start = document.rfind('\n', start) + 1;
    const size_t last = document.find(to, start);
    if (last == std::string::npos) return "<" + to + " not found>";
    const size_t end = document.find('\n', last);
    std::string fragment;
    size_t line = start;
    while (line < end) {
        size_t next = document.find('\n', line);
        if (next == std::string::npos || next > end) next = end;
        const size_t text = document.find_first_not_of(' ', line);
        fragment += document.substr(text, next - text) + "\n";
        line = next + 1;
    }
    return fragment;
}

// Everything from the first `from` to the end of the first `to` after it.
inline std::string Slice(const std::string& document, const std::string& from, const std::string& to) {
    const size_t start = document.find(from);
    if (start == std::string::npos) return {};
    const size_t end = document.find(to, start);
    if (end == std::string::npos) return {};
    return document.substr(start, end + to.size() - start);
}

}  // namespace vspl::test

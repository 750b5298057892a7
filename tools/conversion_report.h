// What a conversion between vmtx and DAWproject did not carry or had to
// guess: each kind of value with its count and the objects it concerns.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/session_json.h"

namespace vspl::tool {

class ConversionReport {
public:
    // One object a kind concerns: its id ("track 3", "clip 10", "" for the
    // session) and its name (empty when it has none).
    struct Object {
        std::string id;
        std::string name;
    };
    struct Entry {
        bool guessed = false;  // false: not carried
        std::string kind;
        std::vector<Object> objects;
    };

    void Lost(std::string_view kind, std::string id = {}, std::string name = {});
    void Guessed(std::string_view kind, std::string id = {}, std::string name = {});

    bool AnythingLost() const;
    const std::vector<Entry>& entries() const { return entries_; }

    // "lost: fade shapes: 6 (clip 10 "Intro", clip 11, ...)", one kind a line,
    // the lost kinds first; nothing when the report is empty.
    void Print(std::ostream& out) const;
    // {"lost": [{"kind", "count", "objects": [{"id", "name"}]}], "guessed": [...]}
    Json ToJson() const;

private:
    void Add(bool guessed, std::string_view kind, std::string id, std::string name);

    std::vector<Entry> entries_;  // in the order first reported
};

}  // namespace vspl::tool

/*
 * Compares two JSON objects recursively and lists what differs, each entry with a readable path.
 * Comparison does the walk: Objects pairs members by name, Member decides between going deeper,
 * matching a list item by item and reporting the value, and List pairs the items and calls Objects
 * again for each pair. The path grows as a copy on the way down, and results are appended to the
 * vector that SessionDifferences owns. DifferenceText and DifferencesJson then render such entries
 * as a line of text or as JSON.
 */
#include "tools/session_diff.h"

#include <map>
#include <string_view>
#include <utility>

namespace vspl::tool {
namespace {

// How the objects of a list are told apart: by a key field, or by position
// when `key` is empty. Lists not named here compare as one value.
struct ListKind {
    std::string_view member;
    std::string_view label;
    std::string_view key;
};

constexpr ListKind kLists[] = {
    {"files", "file", "id"},
    {"tracks", "track", "id"},
    {"videoTracks", "video track", "id"},
    {"clips", "clip", "id"},
    {"clipGroups", "clip group", "id"},
    {"inputPorts", "input port", "id"},
    {"outputPorts", "output port", "id"},
    {"slots", "slot", "slotIndex"},
    {"parameters", "parameter", "index"},
    {"automation", "automation of parameter", "parameter"},
    {"keyframes", "keyframe", ""},
    {"properties", "property", "key"},
};

const ListKind* FindList(std::string_view member) {
    for (const ListKind& kind : kLists) {
        if (kind.member == member) return &kind;
    }
    return nullptr;
}

// The objects around a value: list items by their label, and plain members
// by their name, which the field after them follows with a space.
struct Step {
    std::string text;
    bool member = false;
};
using Path = std::vector<Step>;

// The last step alone decides what stands before the field: after the list item "track 3", a field
// "mute" gives "track 3 / mute"; after a member "mixer" inside that item, "track 3 / mixer mute".
std::string Where(const Path& path, const std::string& field = {}) {
    std::string text;
    for (const Step& step : path) text += (text.empty() ? "" : " / ") + step.text;
    if (field.empty()) return text;
    if (text.empty()) return field;
    return text + (path.back().member ? " " : " / ") + field;
}

// Takes the path by value, so the caller's copy stays as it was for the next sibling.
Path With(Path path, std::string text, bool member) {
    path.push_back({std::move(text), member});
    return path;
}

class Comparison {
public:
    explicit Comparison(std::vector<Difference>& out) : out_(out) {}

    void Objects(const Json& before, const Json& after, const Path& path) {
        for (const auto& [name, value] : before.items()) {
            const auto other = after.find(name);
            // A member missing on one side is passed as null, so a missing member and an explicit
            // null count as equal.
            Member(name, value, other == after.end() ? Json() : *other, path);
        }
        for (const auto& [name, value] : after.items()) {
            if (!before.contains(name)) Member(name, Json(), value, path);
        }
    }

private:
    void Member(const std::string& name, const Json& before, const Json& after, const Path& path) {
        // Equal subtrees stop here. Below, null against an object is an addition or a removal,
        // while null against anything else, lists included, ends up as Changed, since AllObjects
        // refuses null.
        if (before == after) return;
        if (before.is_object() && after.is_object()) return Objects(before, after, With(path, name, true));
        if (before.is_null() && after.is_object()) return Report(Where(path, name), Difference::Kind::Added, before, after);
        if (before.is_object() && after.is_null())
            return Report(Where(path, name), Difference::Kind::Removed, before, after);
        const ListKind* kind = FindList(name);
        if (kind && AllObjects(before) && AllObjects(after)) return List(*kind, before, after, path);
        Report(Where(path, name), Difference::Kind::Changed, before, after);
    }

    // Items are matched by key and, among items with the same key, by
    // their order; with no key, by position.
    void List(const ListKind& kind, const Json& before, const Json& after, const Path& path) {
        std::map<std::string, size_t> afterByKey;
        std::map<std::string, size_t> seen;
        for (size_t k = 0; k < after.size(); ++k) afterByKey.emplace(Key(kind, after[k], k, seen), k);
        std::vector<bool> matched(after.size(), false);
        // Counting restarts for the other side; otherwise an id met once in `after` would be
        // looked up as #1 instead of #0 and its item reported as removed.
        seen.clear();
        for (size_t i = 0; i < before.size(); ++i) {
            const Json& item = before[i];
            // The label comes from the `before` item, so a renamed object is listed under its
            // former name.
            const Path itemPath = With(path, Label(kind, item, i), false);
            // Position plays no part for items with unique keys: one that merely moved gives no
            // difference.
            const auto found = afterByKey.find(Key(kind, item, i, seen));
            if (found == afterByKey.end()) {
                Report(Where(itemPath) + Named(item), Difference::Kind::Removed, item, Json());
                continue;
            }
            matched[found->second] = true;
            Objects(item, after[found->second], itemPath);
        }
        for (size_t k = 0; k < after.size(); ++k) {
            if (!matched[k])
                Report(Where(With(path, Label(kind, after[k], k), false)) + Named(after[k]), Difference::Kind::Added,
                       Json(), after[k]);
        }
    }

    // An empty array passes, so a list going from empty to filled reports each item as added, not
    // the list as changed.
    static bool AllObjects(const Json& list) {
        if (!list.is_array()) return false;
        for (const Json& item : list) {
            if (!item.is_object()) return false;
        }
        return true;
    }

    // The key of an item with its occurrence among the items before it.
    static std::string Key(const ListKind& kind, const Json& item, size_t position,
                           std::map<std::string, size_t>& seen) {
        // contains has to come first, as operator[] on a const Json needs the key to be there. An
        // item without the key falls back to its position, such as "#2".
        if (kind.key.empty() || !item.contains(kind.key)) return "#" + std::to_string(position);
        const std::string key = JsonText(item[std::string(kind.key)]);
        return key + "#" + std::to_string(seen[key]++);
    }

    // The label repeats on every line of the object's differences, so a
    // long name is cut (the id beside it tells the object).
    static std::string Label(const ListKind& kind, const Json& item, size_t position) {
        std::string label(kind.label);
        label += " " + (kind.key.empty() || !item.contains(kind.key) ? std::to_string(position)
                                                                      : JsonText(item[std::string(kind.key)]));
        const auto name = item.find("name");
        if (name != item.end() && name->is_string() && !name->get<std::string>().empty())
            label += " " + ShortName(name->get<std::string>());
        return label;
    }

    static std::string ShortName(const std::string& name) {
        static constexpr size_t kLongest = 40;  // bytes of UTF-8
        if (name.size() <= kLongest) return JsonText(name);
        // A 50-byte name is cut at byte 40 - 8 = 32; if that byte is inside a character, the cut
        // moves back to the character's first byte, as half a character would be invalid UTF-8.
        size_t cut = kLongest - 8;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        std::string shown = JsonText(name.substr(0, cut));
        // Goes before the last character of the quoted text, so that the closing quote stays at
        // the end.
        shown.insert(shown.size() - 1, "\u2026");
        return shown;
    }

    // What names an added or removed file: its path.
    static std::string Named(const Json& item) {
        // An item that has a name member gets no path here, since Label is what shows names.
        const auto path = item.find("path");
        return path != item.end() && !item.contains("name") ? " " + JsonText(*path) : std::string();
    }

    void Report(std::string where, Difference::Kind kind, const Json& before, const Json& after) {
        out_.push_back({std::move(where), kind, before, after});
    }

    std::vector<Difference>& out_;
};

}  // namespace

std::vector<Difference> SessionDifferences(const Json& before, const Json& after) {
    std::vector<Difference> out;
    Comparison(out).Objects(before, after, {});
    return out;
}

std::string DifferenceText(const Difference& difference) {
    switch (difference.kind) {
        case Difference::Kind::Added:
            return difference.where + ": added";
        case Difference::Kind::Removed:
            return difference.where + ": removed";
        case Difference::Kind::Changed:
            break;
    }
    return difference.where + ": " + JsonText(difference.before) + " -> " + JsonText(difference.after);
}

Json DifferencesJson(const std::vector<Difference>& differences) {
    // Starts as an array, so that no differences give [] and not null.
    Json out = Json::array();
    for (const Difference& difference : differences) {
        const char* change = difference.kind == Difference::Kind::Added     ? "added"
                             : difference.kind == Difference::Kind::Removed ? "removed"
                                                                            : "changed";
        // An added entry has null under "before", and a removed one null under "after".
        out.push_back({{"where", difference.where},
                       {"change", change},
                       {"before", difference.before},
                       {"after", difference.after}});
    }
    return out;
}

}  // namespace vspl::tool

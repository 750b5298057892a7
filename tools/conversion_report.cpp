/*
 * Collects what a conversion lost or guessed and gives it out as text or JSON. Lost and Guessed
 * both go through Add, which keeps one entry for each pair of flag and kind. The other methods
 * only read the entries, so they can be called between reports.
 */
#include "tools/conversion_report.h"

#include <algorithm>

namespace vspl::tool {

void ConversionReport::Lost(std::string_view kind, std::string id, std::string name) {
    Add(false, kind, std::move(id), std::move(name));
}

void ConversionReport::Guessed(std::string_view kind, std::string id, std::string name) {
    Add(true, kind, std::move(id), std::move(name));
}

void ConversionReport::Add(bool guessed, std::string_view kind, std::string id, std::string name) {
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.guessed == guessed && e.kind == kind; });
    if (entry == entries_.end()) entry = entries_.insert(entries_.end(), Entry{guessed, std::string(kind), {}});
    // One object is named once for a kind, however many of its values it concerns.
    const bool known = std::any_of(entry->objects.begin(), entry->objects.end(),
                                   [&](const Object& object) { return object.id == id; });
    if (!known) entry->objects.push_back({std::move(id), std::move(name)});
}

// Guesses alone do not count as a loss.
bool ConversionReport::AnythingLost() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return !entry.guessed; });
}

void ConversionReport::Print(std::ostream& out) const {
    // A handful of objects a line: the JSON report lists them all.
    constexpr size_t kShown = 4;
    // Two passes put the lost kinds first and keep the order of reporting within each group.
    for (const bool guessed : {false, true}) {
        for (const Entry& entry : entries_) {
            if (entry.guessed != guessed) continue;
            out << (guessed ? "guessed: " : "lost: ") << entry.kind << ": " << entry.objects.size();
            std::string names;
            for (size_t i = 0; i < entry.objects.size() && i < kShown; ++i) {
                const Object& object = entry.objects[i];
                // The session has no id to show but is in the count, so a kind that concerns only
                // it prints as "lost: KIND: 1".
                if (object.id.empty()) continue;
                if (!names.empty()) names += ", ";
                names += object.id;
                if (!object.name.empty()) names += " " + JsonText(object.name);
            }
            // Five objects give four names and then ", ...".
            if (entry.objects.size() > kShown) names += ", ...";
            if (!names.empty()) out << " (" << names << ")";
            out << "\n";
        }
    }
}

Json ConversionReport::ToJson() const {
    // Both arrays exist from the start, so an empty report still has both keys.
    Json report = {{"lost", Json::array()}, {"guessed", Json::array()}};
    for (const Entry& entry : entries_) {
        Json objects = Json::array();
        for (const Object& object : entry.objects) objects.push_back({{"id", object.id}, {"name", object.name}});
        report[entry.guessed ? "guessed" : "lost"].push_back(
            {{"kind", entry.kind}, {"count", entry.objects.size()}, {"objects", objects}});
    }
    return report;
}

}  // namespace vspl::tool

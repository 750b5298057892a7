// The in-memory session as JSON: every object and value it holds, in the
// order of its own fields, for `vmtx dump` and for comparing sessions.
#pragma once

#include <nlohmann/json.hpp>

namespace vspl::sim {
class Session;
}

namespace vspl::tool {

using Json = nlohmann::ordered_json;

// Ids and counts are numbers, texts UTF-8 strings, byte payloads lowercase
// hex strings, values never set null, absent objects null, and non-finite
// numbers (which JSON cannot hold) the strings "nan", "inf" and "-inf".
Json SessionJson(const sim::Session& session);

// The text of a JSON value for people: compact, non-ASCII kept.
std::string JsonText(const Json& value);

// A JSON document for output: indented by two, ending with a line feed,
// bytes that are not UTF-8 replaced.
std::string JsonDocument(const Json& value);

}  // namespace vspl::tool

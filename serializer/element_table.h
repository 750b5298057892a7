// The element table: for each element name and the state it may occur in,
// the state the element enters and the handlers that read it.
#pragma once

#include <unordered_map>

#include <boost/function.hpp>

#include "serializer/state.h"
#include "xml/values.h"

namespace vspl {

// The reader pushes the row's new state before it calls the start handler,
// and pops it before it calls the end handler. Either may be empty.
struct ElementRow {
    using Start = boost::function<void(const String& name, const AttributeMap& attributes)>;
    using End = boost::function<void(const String& name)>;

    State parent;
    State entered;
    Start start;
    End end;
};

// Hashed by name: a start tag costs one hash and a few comparisons, however
// many rows there are. No two rows share a name and a parent state.
using ElementTable = std::unordered_multimap<String, ElementRow>;

class ReaderContext;

// Every row of the document, bound to the context the handlers work on.
ElementTable BuildElementTable(ReaderContext& context);

// The row for `name` whose parent state is `current`, or null.
const ElementRow* FindRow(const ElementTable& table, const String& name, State current);

}  // namespace vspl

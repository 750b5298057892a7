// A fault seam of the document writer, for tests: makes one element
// operation of an export fail, as a writer that ran out of memory would.
#pragma once

#include <cstdint>
#include <optional>

namespace vspl::testing {

// From now on the element operation (SetRootAttributes, StartElement,
// AddText, AddCData, EndElement) at this position, counted from 0 over every
// writer, answers false and adds nothing; nullopt makes none fail. Either
// way the count starts again at 0.
void FailWriterOperation(std::optional<uint64_t> position);

// The element operations run since the last FailWriterOperation.
uint64_t WriterOperationCount();

}  // namespace vspl::testing

// Saving a serialised document over a file so that a failed save leaves the
// file as it was.
#pragma once

#include <cstddef>

#include "xml/values.h"

namespace vspl {

// Writes the bytes to a new file beside the target, then moves it over the
// target; on any failure the target is left alone and the new file removed.
// Answers true only once the file and its folder are flushed to disk.
bool WriteFileAtomically(const String& target, const unsigned char* bytes, size_t length);

}  // namespace vspl

// Saving a serialised document over a file so that a failed save leaves the
// file as it was, and a successful one leaves it what it was: its mode,
// owner, links and name.
#pragma once

#include <cstddef>

#include "xml/values.h"

namespace vspl {

// The channel of the debug trace on which a failed save says why.
inline constexpr char kSaveTraceChannel[] = "app::SessionSave";

// Writes the bytes to a new file beside the target (beside the file that a
// symbolic link names), gives it the target's mode, owner and attributes,
// then moves it over the target; on any failure the target is left alone
// and the new file removed. A target whose other hard links must see the
// new document, or that cannot be replaced keeping its owner, or whose
// folder we may not write, is written in place instead. Write-protected
// targets, targets that are no regular file and links that another user
// put in a sticky folder everyone may write are refused, and a save whose
// new file another program removed or replaced fails. Answers true only
// once the file and its folder are flushed to disk; otherwise traces the
// reason on kSaveTraceChannel.
bool WriteFileAtomically(const String& target, const unsigned char* bytes, size_t length);

}  // namespace vspl

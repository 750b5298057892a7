// Copies a session from one host to another through the host interfaces
// only: every export-side getter feeds its import-side setter. A copy whose
// Dump equals the original's shows that each setter keeps its value where
// its getter finds it.
#pragma once

#include "host/fwd.h"

namespace vspl::sim::test {

void CopySession(HostSessionSource& from, HostSession& to);

}  // namespace vspl::sim::test

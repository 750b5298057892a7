// Controls of the foundation-library stand-in, for tests and the vmtx tool.
#pragma once

#include "host/qelcore.h"

namespace qelcore::testing {

// What GetClientVersion and GetClientBuildNumber answer from now on.
void SetClientVersion(String16 version, String16 build);

}  // namespace qelcore::testing

// What an element handler works with during an import.
#pragma once

#include "format/area_state.h"
#include "host/host_ptr.h"
#include "host/session.h"
#include "xml/values.h"

namespace vspl {

class ReaderContext {
public:
    String filePath;                // the session file; base of relative media paths
    HostPtr<HostSession> session;   // the import target
    String text;                    // characters since the latest start tag
    AreaState area;

    // One more top-level section has ended: report it to the host.
    void ProgressStep();
    void StartProgress();

    static constexpr int32_t kSectionCount = 7;

private:
    int32_t progress_ = 0;
};

}  // namespace vspl

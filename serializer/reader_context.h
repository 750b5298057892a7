// What an element handler works with during an import.
#pragma once

#include <utility>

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
    void StartProgress();  // reports step 0
    void ResetProgress() { progress_ = 0; }

    // Asked by a start handler that cannot read its element (the host gave
    // no object for it): the element is skipped with its whole subtree, as
    // one without a row would be.
    void SkipThisElement() { skipRequested_ = true; }
    bool TakeSkipRequest() { return std::exchange(skipRequested_, false); }

    static constexpr int32_t kSectionCount = 7;

private:
    int32_t progress_ = 0;
    bool skipRequested_ = false;
};

}  // namespace vspl

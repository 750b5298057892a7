/*
 * Counts finished sections and reports the count to the session, if one is set.
 */
#include "serializer/reader_context.h"

namespace vspl {

void ReaderContext::StartProgress() {
    progress_ = 0;
    if (session) session->ReportProgress(0, kSectionCount, 0, 0);
}

void ReaderContext::ProgressStep() {
    // Repeated sections cannot push the step past 7.
    if (progress_ < kSectionCount) ++progress_;
    if (session) session->ReportProgress(progress_, kSectionCount, 0, 0);
}

}  // namespace vspl

// Reference counting of the in-memory host's objects.
#pragma once

#include <cstdint>

namespace vspl::sim {

// A reference count that starts at the store's own reference (the baseline).
// Release never frees: the store owns every object for its whole life, so a
// count below the baseline is an over-release that Leaks() reports.
class Counted {
public:
    static constexpr int64_t kBaseline = 1;

    uint32_t AddRef() { return Clamp(++references_); }
    uint32_t Release() { return Clamp(--references_); }
    int64_t references() const { return references_; }

protected:
    Counted() = default;
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    ~Counted() = default;

private:
    static uint32_t Clamp(int64_t count) { return count < 0 ? 0 : static_cast<uint32_t>(count); }

    int64_t references_ = kBaseline;
};

}  // namespace vspl::sim

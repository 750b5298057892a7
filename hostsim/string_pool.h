// The HostString objects that getters hand out. Each getter call makes a new
// string; the pool keeps all of them for the pool's life, so that a string
// stays valid however long the caller keeps it, and its count can be checked.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"

namespace vspl::sim {

class StringPool {
public:
    // Calls on the strings are journaled into `journal` while `journaling` holds.
    StringPool(std::vector<std::string>& journal, const bool& journaling);
    ~StringPool();
    StringPool(const StringPool&) = delete;
    StringPool& operator=(const StringPool&) = delete;

    HostString* Make(std::u16string text);

    size_t size() const;
    // One line for each string whose count is off its baseline, named by `owner`.
    void AppendLeaks(const std::string& owner, std::vector<std::string>& leaks) const;

private:
    class PooledString;

    std::vector<std::string>& journal_;
    const bool& journaling_;
    std::deque<std::unique_ptr<PooledString>> strings_;
};

}  // namespace vspl::sim

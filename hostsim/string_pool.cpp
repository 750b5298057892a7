/*
 * Makes string objects that journal the calls made on them and stay in the pool until it is
 * destroyed. Make appends one and returns a bare pointer, keeping ownership; the caller's AddRef
 * and Release go to Counted, and AppendLeaks later compares the resulting counts with the
 * baseline.
 */
#include "hostsim/string_pool.h"

#include "host/host_string.h"
#include "hostsim/counted.h"
#include "hostsim/journal.h"

namespace vspl::sim {

class StringPool::PooledString final : public HostString, public Counted {
public:
    // Holds references to the journal and the flag, so both must outlive the string; the flag is
    // read at each call, so switching it affects strings already handed out.
    PooledString(std::vector<std::string>& journal, const bool& journaling, std::u16string text)
        : journal_(journal), journaling_(journaling), text_(std::move(text)) {}

    uint32_t AddRef() override { return Counted::AddRef(); }
    uint32_t Release() override { return Counted::Release(); }
    void Reserved() override { Record("Reserved"); }
    uint32_t GetLength() override {
        Record("GetLength");
        // Counts UTF-16 units without the terminator: a character outside the basic plane counts
        // as two.
        return static_cast<uint32_t>(text_.size());
    }
    const char16_t* GetChars() override {
        Record("GetChars");
        // Points into text_, which nothing changes after construction.
        return text_.c_str();
    }

    const std::u16string& text() const { return text_; }

private:
    void Record(const char* operation) {
        if (journaling_) journal_.push_back(journal::Call("HostString", operation));
    }

    std::vector<std::string>& journal_;
    const bool& journaling_;
    std::u16string text_;
};

StringPool::StringPool(std::vector<std::string>& journal, const bool& journaling)
    : journal_(journal), journaling_(journaling) {}
// Defined here because destroying the deque needs the complete PooledString.
StringPool::~StringPool() = default;

HostString* StringPool::Make(std::u16string text) {
    strings_.push_back(std::make_unique<PooledString>(journal_, journaling_, std::move(text)));
    return strings_.back().get();
}

size_t StringPool::size() const { return strings_.size(); }

void StringPool::AppendLeaks(const std::string& owner, std::vector<std::string>& leaks) const {
    for (size_t i = 0; i < strings_.size(); ++i) {
        const PooledString& string = *strings_[i];
        if (string.references() == Counted::kBaseline) continue;
        leaks.push_back(owner + " string #" + std::to_string(i) + " " + journal::Quote(string.text()) + ": " +
                        std::to_string(string.references()) + " references, baseline " +
                        std::to_string(Counted::kBaseline));
    }
}

}  // namespace vspl::sim

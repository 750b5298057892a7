// The base of the interface facets of a stored object (used inside hostsim
// only). A facet implements one host interface over its owner's data; its
// AddRef and Release are the owner's, so both facets share one count.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "hostsim/journal.h"
#include "hostsim/session.h"

namespace vspl::sim {

template <class Interface, class Owner>
class Facet : public Interface {
public:
    Facet(Owner& owner, std::string_view interfaceName) : owner_(owner), name_(interfaceName) {}

    uint32_t AddRef() final { return owner_.AddRef(); }
    uint32_t Release() final { return owner_.Release(); }

protected:
    ~Facet() = default;

    template <class... Arguments>
    void Record(std::string_view operation, const Arguments&... arguments) {
        Session& session = owner_.session();
        if (session.journaling) session.journal.push_back(journal::Call(name_, operation, arguments...));
    }

    // Journals a create-or-get call and answers whether tests made it answer
    // null, always or for this (integer) first argument.
    template <class... Arguments>
    bool RecordIsRefused(std::string_view operation, const Arguments&... arguments) {
        Record(operation, arguments...);
        return owner_.session().IsRefused(name_, operation, FirstInteger(arguments...));
    }

    // A new string object holding `text`, valid for the session's life.
    HostString* Text(std::u16string text) { return owner_.session().MakeString(std::move(text)); }

    Owner& owner_;

private:
    static std::optional<int64_t> FirstInteger() { return std::nullopt; }
    template <class First, class... Rest>
    static std::optional<int64_t> FirstInteger(const First& first, const Rest&...) {
        if constexpr (std::integral<First> && !std::same_as<First, bool>) {
            return static_cast<int64_t>(first);
        } else {
            return std::nullopt;
        }
    }

    std::string_view name_;
};

// The two facets of one object, for its Sides.
template <class ImportFacet, class ExportFacet>
struct FacetPair {
    template <class Owner>
    explicit FacetPair(Owner& owner) : importSide(owner), exportSide(owner) {}

    ImportFacet importSide;
    ExportFacet exportSide;
};

// The object in `slot`, made when there is none.
template <class Object>
Object& Ensure(std::unique_ptr<Object>& slot, Session& session) {
    if (!slot) slot = std::make_unique<Object>(session);
    return *slot;
}

// The export side of an object that may not exist.
template <class Object>
auto ExportSideOf(const std::unique_ptr<Object>& object) -> decltype(object->ExportSide()) {
    return object ? object->ExportSide() : nullptr;
}

// Writes through an out-pointer that may be null.
template <class Value>
void Put(Value* destination, const Value& value) {
    if (destination) *destination = value;
}

// Like any real host, this one keeps a bounded number of parameters per
// component and channels per clip: values set for higher indices are
// journaled and dropped, so that a document naming index 4294967295 cannot
// make an export walk four billion positions.
constexpr uint32_t kIndexLimit = 65536;
inline bool KeepsIndex(uint32_t index) { return index < kIndexLimit; }

// The count of a sparse list whose highest index is `highest`.
inline uint32_t CountThrough(uint32_t highest) { return highest + 1; }

// UTF-16 text from the caller, null taken as empty.
inline std::u16string TextOf(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace vspl::sim

/*
 * Keeps a session's properties as an ordered list that import fills by key and export walks by
 * position. An exporter reads the count, asks for each key by index and then looks the value up by
 * that key. Set keeps keys unique, which is what makes the lookup by key unambiguous.
 */
#include "hostsim/properties.h"

#include <algorithm>

#include "host/properties.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class PropertiesImport final : public Facet<HostProperties, Properties> {
public:
    explicit PropertiesImport(Properties& owner) : Facet(owner, "HostProperties") {}

    void SetProperty(const char16_t* key, const char16_t* value) override {
        Record("SetProperty", key, value);
        owner_.Set(TextOf(key), TextOf(value));
    }
};

class PropertiesExport final : public Facet<HostPropertiesSource, Properties> {
public:
    explicit PropertiesExport(Properties& owner) : Facet(owner, "HostPropertiesSource") {}

    uint32_t GetCount() override {
        Record("GetCount");
        return static_cast<uint32_t>(owner_.entries.size());
    }
    // The call is recorded before the range check, so an index past the end still shows in the
    // journal. Null can mean either a refusal or such an index.
    HostString* GetKey(uint32_t index) override {
        if (RecordIsRefused("GetKey", index) || index >= owner_.entries.size()) return nullptr;
        return Text(owner_.entries[index].key);
    }
    // Null means refused or absent; a key stored with an empty value still goes through Text.
    HostString* GetValue(const char16_t* key) override {
        if (RecordIsRefused("GetValue", key)) return nullptr;
        const Property* property = owner_.Find(TextOf(key));
        return property ? Text(property->value) : nullptr;
    }
};

}  // namespace

struct Properties::Sides : FacetPair<PropertiesImport, PropertiesExport> {
    using FacetPair::FacetPair;
};

Properties::Properties(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
Properties::~Properties() = default;
HostProperties* Properties::ImportSide() { return &sides_->importSide; }
HostPropertiesSource* Properties::ExportSide() { return &sides_->exportSide; }

// Setting a=1, b=2, a=3 leaves a=3, b=2. Keys match exactly, case included. The key is moved only
// after the search, which compares against it by reference.
void Properties::Set(std::u16string key, std::u16string value) {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&key](const Property& entry) { return entry.key == key; });
    if (found != entries.end()) {
        found->value = std::move(value);
    } else {
        entries.push_back({std::move(key), std::move(value)});
    }
}

// The pointer leads into the entries vector, so adding a new key may invalidate it; use it before
// the next Set.
const Property* Properties::Find(const std::u16string& key) const {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [&key](const Property& entry) { return entry.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

}  // namespace vspl::sim

// The session's free-form key/value properties.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/fwd.h"
#include "hostsim/object.h"

namespace vspl::sim {

struct Property {
    std::u16string key;
    std::u16string value;
};

class Properties final : public Object {
public:
    explicit Properties(Session& session);
    ~Properties();

    HostProperties* ImportSide();
    HostPropertiesSource* ExportSide();

    // A new key goes last; a key already there keeps its place and takes the value.
    void Set(std::u16string key, std::u16string value);
    const Property* Find(const std::u16string& key) const;  // null when absent

    std::vector<Property> entries;  // in the order keys were first set

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

// Media files that clips refer to by id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/fwd.h"
#include "hostsim/object.h"

namespace vspl::sim {

class MediaFile final : public Object {
public:
    MediaFile(Session& session, int32_t id);
    ~MediaFile();

    HostMediaFile* ImportSide();
    HostMediaFileSource* ExportSide();

    const int32_t id;  // fixed when made: the session finds it by id
    std::u16string path;
    std::u16string recoveryId;
    std::u16string mediaHandler;  // the handler id
    std::u16string importerPrivateSettings;

private:
    struct Sides;
    std::unique_ptr<Sides> sides_;
};

}  // namespace vspl::sim

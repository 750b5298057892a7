/*
 * Stores what the import interface writes about one media file and answers the export interface
 * from the same stored fields. Two facets share one MediaFile: import setters record the raw
 * argument and then store the converted text, and export getters read that text back. A getter
 * that returns a string can be refused, and then gives null without touching the stored text. The
 * id has no setter on the import side, since it is fixed at construction.
 */
#include "hostsim/media_file.h"

#include "host/media_file.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class MediaFileImport final : public Facet<HostMediaFile, MediaFile> {
public:
    explicit MediaFileImport(MediaFile& owner) : Facet(owner, "HostMediaFile") {}

    void SetPath(const char16_t* path) override {
        Record("SetPath", path);
        owner_.path = TextOf(path);
    }
    void SetRecoveryId(const char16_t* id) override {
        Record("SetRecoveryId", id);
        owner_.recoveryId = TextOf(id);
    }
    void SetMediaHandler(const char16_t* handlerId) override {
        Record("SetMediaHandler", handlerId);
        owner_.mediaHandler = TextOf(handlerId);
    }
    void SetImporterPrivateSettings(const char16_t* settings) override {
        Record("SetImporterPrivateSettings", settings);
        owner_.importerPrivateSettings = TextOf(settings);
    }
};

class MediaFileExport final : public Facet<HostMediaFileSource, MediaFile> {
public:
    explicit MediaFileExport(MediaFile& owner) : Facet(owner, "HostMediaFileSource") {}

    // The signed id is reinterpreted as unsigned, so an id of -1 would be answered as 4294967295.
    uint32_t GetID() override {
        Record("GetID");
        return static_cast<uint32_t>(owner_.id);
    }
    HostString* GetPath() override {
        if (RecordIsRefused("GetPath")) return nullptr;
        return Text(owner_.path);
    }
    HostString* GetRecoveryId() override {
        if (RecordIsRefused("GetRecoveryId")) return nullptr;
        return Text(owner_.recoveryId);
    }
    HostString* GetMediaHandler() override {
        if (RecordIsRefused("GetMediaHandler")) return nullptr;
        return Text(owner_.mediaHandler);
    }
    HostString* GetImporterPrivateSettings() override {
        if (RecordIsRefused("GetImporterPrivateSettings")) return nullptr;
        return Text(owner_.importerPrivateSettings);
    }
};

}  // namespace

struct MediaFile::Sides : FacetPair<MediaFileImport, MediaFileExport> {
    using FacetPair::FacetPair;
};

// The facets are bound to *this during construction. Since sides_ is the last member declared, the
// strings they refer to already exist by then, and they outlive the facets on destruction.
MediaFile::MediaFile(Session& session, int32_t id)
    : Object(session), id(id), sides_(std::make_unique<Sides>(*this)) {}
// Defaulted here, where Sides is complete, because unique_ptr cannot delete an incomplete type.
MediaFile::~MediaFile() = default;

HostMediaFile* MediaFile::ImportSide() { return &sides_->importSide; }
HostMediaFileSource* MediaFile::ExportSide() { return &sides_->exportSide; }

}  // namespace vspl::sim

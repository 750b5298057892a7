/*
 * Holds the metronome settings that import writes and export reads, through two facets over one
 * Metronome. The track is made on demand by the import side only, so its presence on export shows
 * that import, or a test, asked for it.
 */
#include "hostsim/metronome.h"

#include "host/metronome.h"
#include "hostsim/facet.h"

namespace vspl::sim {
namespace {

class MetronomeImport final : public Facet<HostMetronome, Metronome> {
public:
    explicit MetronomeImport(Metronome& owner) : Facet(owner, "HostMetronome") {}

    void SetEnabled(bool enabled) override {
        Record("SetEnabled", enabled);
        owner_.enabled = enabled;
    }
    void SetSoundSet(int32_t code) override {
        Record("SetSoundSet", code);
        owner_.soundSet = code;
    }
    // Replaces the whole pattern. A null array makes the range empty whatever the count, so (null,
    // 4) clears the pattern and still records the 4; no offset is added to a null pointer.
    void SetPattern(const int32_t* beats, uint32_t count) override {
        Record("SetPattern", journal::Integers{beats, count}, count);
        owner_.pattern.assign(beats, beats ? beats + count : beats);
    }
    // The refusal check comes first, so a refused call creates no track.
    HostTrack* GetTrack() override {
        if (RecordIsRefused("GetTrack")) return nullptr;
        return owner_.EnsureTrack().ImportSide();
    }
};

class MetronomeExport final : public Facet<HostMetronomeSource, Metronome> {
public:
    explicit MetronomeExport(Metronome& owner) : Facet(owner, "HostMetronomeSource") {}

    bool IsEnabled() override {
        Record("IsEnabled");
        return owner_.enabled;
    }
    int32_t GetSoundSet() override {
        Record("GetSoundSet");
        return owner_.soundSet;
    }
    uint32_t GetPatternLength() override {
        Record("GetPatternLength");
        return static_cast<uint32_t>(owner_.pattern.size());
    }
    // Past the end the answer is 0, which may also be a stored beat code; only GetPatternLength
    // tells the two apart.
    int32_t GetPatternBeat(uint32_t index) override {
        Record("GetPatternBeat", index);
        return index < owner_.pattern.size() ? owner_.pattern[index] : 0;
    }
    // Passes on the track as it stands and does not call EnsureTrack, so reading creates nothing.
    HostTrackSource* GetTrack() override {
        if (RecordIsRefused("GetTrack")) return nullptr;
        return ExportSideOf(owner_.track);
    }
};

}  // namespace

struct Metronome::Sides : FacetPair<MetronomeImport, MetronomeExport> {
    using FacetPair::FacetPair;
};

Metronome::Metronome(Session& session) : Object(session), sides_(std::make_unique<Sides>(*this)) {}
Metronome::~Metronome() = default;
HostMetronome* Metronome::ImportSide() { return &sides_->importSide; }
HostMetronomeSource* Metronome::ExportSide() { return &sides_->exportSide; }

// A track already there is returned unchanged, so repeated GetTrack calls on the import side reach
// the same object.
Track& Metronome::EnsureTrack() {
    if (!track) track = std::make_unique<Track>(session(), 0);
    return *track;
}

}  // namespace vspl::sim

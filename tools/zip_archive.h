// ZIP archives through libzip: writing one from entries held in memory, and
// reading the entries of one with checked names and bounded sizes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vspl::tool {

struct ZipEntry {
    std::string name;  // a relative path with "/" separators
    std::string bytes;
};

// The archive's bytes holding `entries` (deflated) in their order; false
// with `error` set when libzip fails.
bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error);

// `bytes` saved as `path`: written to a temporary file beside it, flushed,
// renamed over it and the folder flushed, so that a failure leaves whatever
// was there before. False with `error` set.
bool SaveAtomically(const std::string& path, const std::string& bytes, std::string& error);

class ZipReader {
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive and checks every entry name: absolute names, drive
    // letters, backslashes and ".." parts are refused. False with `error` set.
    bool Open(const std::string& path, std::string& error);

    bool Has(const std::string& name) const;
    // The entry's bytes, refused when it is larger than `limit` or does not
    // read back whole. False with `error` set.
    bool Read(const std::string& name, uint64_t limit, std::string& bytes, std::string& error) const;
    // The entry written to the file `target` (its folders made), within the
    // same bounds. False with `error` set; a partly written file is removed.
    bool Extract(const std::string& name, uint64_t limit, const std::string& target, std::string& error) const;
    const std::vector<std::string>& names() const { return names_; }

private:
    struct Archive;
    // Opens the entry after checking its size against `limit`; false with `error` set.
    struct Opened;
    bool Open(const std::string& name, uint64_t limit, Opened& opened, std::string& error) const;
    std::unique_ptr<Archive> archive_;
    std::vector<std::string> names_;
};

// Whether `name` stays inside the folder it is extracted into.
bool IsSafeEntryName(const std::string& name);

}  // namespace vspl::tool

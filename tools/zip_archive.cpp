/*
 * Builds ZIP archives in memory with libzip, replaces files by way of a temporary file and a
 * rename, and reads entries out of existing archives. A ZipReader must first be opened with a
 * path; Read and Extract then share the handle its Archive holds until the reader is destroyed.
 * Both go through the second Open, which checks an entry's recorded size against the caller's
 * limit, and both compare the bytes that arrive with that size. Functions that take an error
 * string return false on failure and put the reason in it.
 */
#include "tools/zip_archive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tools/utf8_path.h"

namespace vspl::tool {
namespace {

std::string ZipErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// write may take only part of the bytes: with 10 to write and 4 taken, the next call gets the
// remaining 6. An interrupted call is repeated, while a result of 0 counts as a failure, which
// keeps the loop from running for ever.
bool WriteAll(int descriptor, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) return false;
        written += static_cast<size_t>(result);
    }
    return true;
}

// A rename changes the folder, so the folder itself is synced to make the new name last. close
// stands first in the result so that it runs even when fsync has failed.
bool FlushFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) return false;
    const bool flushed = ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && flushed;
}

}  // namespace

bool BuildZip(const std::vector<ZipEntry>& entries, std::string& archive, std::string& error) {
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!memory) {
        error = ZipErrorText(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    zip_source_keep(memory);  // the bytes are read from it after zip_close
    zip_t* zip = zip_open_from_source(memory, ZIP_TRUNCATE, &zipError);
    bool built = zip != nullptr;
    if (!zip) error = ZipErrorText(&zipError);
    for (size_t i = 0; built && i < entries.size(); ++i) {
        const ZipEntry& entry = entries[i];
        // The source points into entry.bytes without a copy, and libzip reads the data during
        // zip_close, so the entries must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, entry.bytes.data(), entry.bytes.size(), 0);
        if (!source || zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes the source over only when it succeeds. A name given twice makes
            // it fail, as no overwrite flag is passed.
            if (source) zip_source_free(source);
            error = zip_strerror(zip);
            built = false;
        }
    }
    if (zip && !built) zip_discard(zip);
    if (built && zip_close(zip) < 0) {
        error = zip_strerror(zip);
        // A failed zip_close leaves the handle open, so it still has to be discarded.
        zip_discard(zip);
        built = false;
    }
    if (built) {
        zip_stat_t stat;
        built = zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0;
        if (built) {
            archive.resize(stat.size);
            built = zip_source_read(memory, archive.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
            zip_source_close(memory);
        }
        if (!built) error = "cannot read the archive back from memory";
    }
    zip_source_free(memory);
    zip_error_fini(&zipError);
    return built;
}

bool SaveAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    const std::filesystem::path target = Utf8Path(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    // Lies in the target's own folder because a rename cannot cross file systems. For out/a.zip
    // and process 42 the name is out/.a.zip.42.tmp.
    const std::filesystem::path temporary =
        folder / ("." + Utf8Name(target.filename()) + "." + std::to_string(getpid()) + ".tmp");
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        error = "cannot create " + Utf8Name(temporary) + ": " + std::strerror(errno);
        return false;
    }
    bool saved = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // Taken before close, which may overwrite the errno of a failed write or fsync.
    const int writeErrno = errno;
    saved = ::close(descriptor) == 0 && saved;
    if (!saved) error = "cannot write " + Utf8Name(temporary) + ": " + std::strerror(writeErrno);
    if (saved && std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = "cannot rename " + Utf8Name(temporary) + " to " + path + ": " + std::strerror(errno);
        saved = false;
    }
    if (!saved) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    // The rename has happened by now, so a failure here means that path already holds the new
    // bytes, though the new name may not outlast a crash.
    if (!FlushFolder(folder)) {
        error = "cannot flush the folder of " + path;
        return false;
    }
    return true;
}

// Judges the text of the name alone and looks at no file. Parts between slashes are compared
// whole: "a/../b" is refused, "a..b/c" is accepted.
bool IsSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    if (name.find('\0') != std::string::npos) return false;
    std::stringstream parts(name);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part == "..") return false;
    }
    return true;
}

struct ZipReader::Archive {
    zip_t* zip = nullptr;
    ~Archive() {
        if (zip) zip_discard(zip);
    }
};

ZipReader::ZipReader() : archive_(std::make_unique<Archive>()) {}
ZipReader::~ZipReader() = default;

bool ZipReader::Open(const std::string& path, std::string& error) {
    int code = 0;
    archive_->zip = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_->zip) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = path + " is not a readable ZIP archive (" + ZipErrorText(&zipError) + ")";
        zip_error_fini(&zipError);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive_->zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name) continue;
        // One such entry refuses the whole archive, so names_ is complete only after a true
        // result.
        if (!IsSafeEntryName(name)) {
            error = path + " holds the entry \"" + name + "\", which names a place outside the archive";
            return false;
        }
        names_.emplace_back(name);
    }
    return true;
}

bool ZipReader::Has(const std::string& name) const {
    return archive_->zip && zip_name_locate(archive_->zip, name.c_str(), ZIP_FL_ENC_GUESS) >= 0;
}

struct ZipReader::Opened {
    zip_file_t* file = nullptr;
    uint64_t size = 0;
    ~Opened() {
        if (file) zip_fclose(file);
    }
};

// Decides by the recorded size, before any data is read. With a limit of 100 an entry of 100 bytes
// passes and one of 101 does not; an entry without a recorded size is refused with the same
// message.
bool ZipReader::Open(const std::string& name, uint64_t limit, Opened& opened, std::string& error) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive_->zip, name.c_str(), ZIP_FL_ENC_GUESS, &stat) != 0) {
        error = "the archive has no entry " + name;
        return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > limit) {
        error = "the archive entry " + name + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    opened.size = stat.size;
    opened.file = zip_fopen(archive_->zip, name.c_str(), ZIP_FL_ENC_GUESS);
    if (!opened.file) error = "cannot open the archive entry " + name + ": " + zip_strerror(archive_->zip);
    return opened.file != nullptr;
}

bool ZipReader::Read(const std::string& name, uint64_t limit, std::string& bytes, std::string& error) const {
    Opened opened;
    if (!Open(name, limit, opened, error)) return false;
    // One byte more than announced, to notice an entry longer than its header says.
    bytes.resize(opened.size + 1);
    uint64_t total = 0;
    // With 10 bytes announced the buffer holds 11: total ends at 10 for an entry that matches, at
    // 11 for a longer one and below 10 for one that ends early.
    for (zip_int64_t got = 0; total < bytes.size() && (got = zip_fread(opened.file, bytes.data() + total, bytes.size() - total)) > 0;) {
        total += static_cast<uint64_t>(got);
    }
    if (total != opened.size) {
        error = "the archive entry " + name + " does not read back whole";
        return false;
    }
    bytes.resize(opened.size);
    return true;
}

bool ZipReader::Extract(const std::string& name, uint64_t limit, const std::string& target, std::string& error) const {
    Opened opened;
    if (!Open(name, limit, opened, error)) return false;
    const std::filesystem::path path = Utf8Path(target);
    std::error_code failed;
    std::filesystem::create_directories(path.parent_path(), failed);
    std::FILE* out = failed ? nullptr : std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot create " + target;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    bool written = true;
    // Copies in pieces of up to 64 KiB, so the entry is never held whole in memory. 100000 bytes
    // may come as 65536 and 34464, then a read that gives nothing. An entry longer than announced
    // stops after the piece that takes total past opened.size.
    for (zip_int64_t got = 0; written && total <= opened.size && (got = zip_fread(opened.file, buffer.data(), buffer.size())) > 0;) {
        total += static_cast<uint64_t>(got);
        written = std::fwrite(buffer.data(), 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
    }
    // fclose writes out what fwrite still buffers, so its result counts too, and it is called even
    // after a failed write.
    written = std::fclose(out) == 0 && written;
    if (!written || total != opened.size) {
        error = written ? "the archive entry " + name + " does not read back whole" : "cannot write " + target;
        std::filesystem::remove(path, failed);
        return false;
    }
    return true;
}

}  // namespace vspl::tool

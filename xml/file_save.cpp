#include "xml/file_save.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "host/qelcore.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vspl {
namespace {

String TemporaryPathBeside(const String& target) {
    std::random_device random;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.part", static_cast<unsigned>(random()));
    return target + Widen(suffix);
}

std::filesystem::path NativePath(const String& path) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    return std::filesystem::path(qelcore::utility::UTF16to8(path));
#endif
}

bool ReplaceFile(const String& from, const String& to) {
#ifdef _WIN32
    // The new bytes reach the disk before the file takes the target's name;
    // the move itself returns only once it is on disk too.
    const HANDLE written = CreateFileW(NativePath(from).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (written == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushFileBuffers(written) != 0;
    CloseHandle(written);
    if (!flushed) return false;
    return MoveFileExW(NativePath(from).c_str(), NativePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
#endif
}

#ifndef _WIN32
// Makes what was written to the file, or the entries of the folder, reach the
// disk. A folder whose file system cannot flush folders counts as flushed.
// Read-only access is enough to flush, and works for a file created
// read-only under the caller's umask.
bool FlushToDisk(const std::filesystem::path& path, bool folder) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (descriptor < 0) return false;
    bool flushed = ::fsync(descriptor) == 0;
    if (!flushed && folder && (errno == EINVAL || errno == ENOTSUP)) flushed = true;
    return ::close(descriptor) == 0 && flushed;
}

std::filesystem::path FolderOf(const String& path) {
    const std::filesystem::path folder = NativePath(path).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}
#endif

void RemoveFile(const String& path) {
    std::error_code ignored;
    std::filesystem::remove(NativePath(path), ignored);
}

}  // namespace

bool WriteFileAtomically(const String& target, const unsigned char* bytes, size_t length) {
    if (target.empty() || length > UINT32_MAX) return false;
    const String temporary = TemporaryPathBeside(target);
    try {
        qelcore::filesupport::File file(temporary);
        file.Create(false);
        {
            qelcore::filesupport::OPlatformByteStream stream(file, 1);
            stream.WriteBlock(bytes, static_cast<uint32_t>(length));
        }
    } catch (const qelcore::filesupport::file_exception&) {
        RemoveFile(temporary);
        return false;
    }
#ifndef _WIN32
    // The bytes are on the disk before the rename makes them the document, so
    // that a crash leaves the old document or the whole new one.
    if (!FlushToDisk(NativePath(temporary), false)) {
        RemoveFile(temporary);
        return false;
    }
#endif
    if (!ReplaceFile(temporary, target)) {
        RemoveFile(temporary);
        return false;
    }
#ifndef _WIN32
    // Only a flushed folder keeps the rename; until then the save has not
    // succeeded (the path already holds the new document, whole).
    return FlushToDisk(FolderOf(target), true);
#else
    return true;
#endif
}


}  // namespace vspl

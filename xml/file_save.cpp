#include "xml/file_save.h"

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "host/qelcore.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>

#include <vector>
#endif
#endif

namespace vspl {
namespace {

// The reasons a save gives for the common failures.
constexpr char kWriteProtected[] = "the file is write-protected";
constexpr char kNotARegularFile[] = "not a regular file";
constexpr char kNoRoom[] = "no room on the disk";
constexpr char kFolderNotWritable[] = "the folder is not writable";
constexpr char kNameTooLong[] = "the name is too long";
constexpr char kNoFolder[] = "the folder does not exist";
constexpr char kForeignLink[] = "a link another user made in a shared folder";
constexpr char kSwapped[] = "another program removed or replaced the new file while it was written";

void TraceFailure(const String& target, const std::string& reason) {
    if (!qelcore::debug::TraceEnabled(kSaveTraceChannel, 1, 1)) return;
    const std::string line = "<" + std::to_string(qelcore::threads::GetCurrentThreadID()) + "> <" +
                             kSaveTraceChannel + "> <1> cannot save " + qelcore::utility::UTF16to8(target) + ": " +
                             reason + "\r\n";
    qelcore::debug::Trace(line.c_str());
}

// A name of fixed, short length, whatever the target's name, so that it fits
// wherever the target's name does.
std::string TemporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = ".vmtx-0000000000.part";
    for (size_t i = 6; i < 16; ++i) name[i] = kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

constexpr int kNameAttempts = 100;

#ifdef _WIN32

std::string Reason(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return kNoRoom;
        case ERROR_FILENAME_EXCED_RANGE: return kNameTooLong;
        case ERROR_PATH_NOT_FOUND: return kNoFolder;
        case ERROR_SHARING_VIOLATION: return "the file is in use by another program";
        default: return std::system_category().message(static_cast<int>(error));
    }
}

bool WriteAll(HANDLE file, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        const DWORD chunk = length > (1u << 30) ? (1u << 30) : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) return false;
        bytes += written;
        length -= written;
    }
    return true;
}

// Writes and flushes a new file beside the target; answers its path, or empty
// with `why` set.
std::filesystem::path WriteTemporary(const std::filesystem::path& target, const unsigned char* bytes, size_t length,
                                     std::string& why) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path temporary = target.parent_path() / TemporaryName();
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS) continue;
            why = error == ERROR_ACCESS_DENIED ? kFolderNotWritable : Reason(error);
            return {};
        }
        // The bytes reach the disk before the file takes the target's name.
        const bool written = WriteAll(file, bytes, length) && FlushFileBuffers(file);
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (written) return temporary;
        DeleteFileW(temporary.c_str());
        why = Reason(error);
        return {};
    }
    why = "no free temporary name";
    return {};
}

// An existing target is replaced by ReplaceFileW, which keeps its attributes,
// security, alternate streams and creation time; a new one is moved in.
std::string SaveFile(const std::filesystem::path& target, const unsigned char* bytes, size_t length) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return Reason(GetLastError());
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return kNotARegularFile;
    // Refused here, as Wine's ReplaceFileW would replace a read-only file.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return kWriteProtected;
    if (exists) {
        // A target that another program holds open without letting it be
        // replaced is refused before anything is written beside it.
        const HANDLE opened = CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_ACCESS_DENIED ? kWriteProtected : Reason(error);
        }
        CloseHandle(opened);
    }
    std::string why;
    const std::filesystem::path temporary = WriteTemporary(target, bytes, length, why);
    if (temporary.empty()) return why;
    // The attributes ReplaceFileW hands on, given by us too, as Wine's does not.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                            FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (exists && (attributes & kKept) && !SetFileAttributesW(temporary.c_str(), attributes & kKept)) {
        why = Reason(GetLastError());
    } else if (!exists) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
        why = Reason(GetLastError());
    } else if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                            nullptr)) {
        return {};
    } else if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
        // The old file is gone and the new one still has its temporary name.
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return {};
        return Reason(GetLastError()) + "; the document is in " + qelcore::utility::UTF16to8(temporary.u16string());
    } else {
        why = Reason(GetLastError());
    }
    DeleteFileW(temporary.c_str());
    return why;
}

#else

std::string Reason(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kNoRoom;
        case ENAMETOOLONG: return kNameTooLong;
        default: return std::generic_category().message(error);
    }
}

// Closes the descriptor it holds when it dies.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now, as the last step that can fail.
    bool Close() {
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }
};

bool WriteAll(int fd, const unsigned char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// The path of the file that `path` names once symbolic links are followed:
// the save replaces that file and leaves the links as they were. A link to
// nothing names the file the save creates. A link in a sticky folder that
// everyone may write (such as /tmp) is followed only when the saver or the
// folder's owner made it, as the kernel's protected_symlinks rule has it:
// anyone may put a link there that names a file of the saver's.
bool FollowLinks(std::filesystem::path& path, std::string& why) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        struct stat folder;
        if (::stat(path.has_parent_path() ? path.parent_path().c_str() : ".", &folder) != 0) {
            why = Reason(errno);
            return false;
        }
        constexpr mode_t kShared = S_ISVTX | S_IWOTH;
        if ((folder.st_mode & kShared) == kShared && status.st_uid != ::geteuid() && status.st_uid != folder.st_uid) {
            why = kForeignLink;
            return false;
        }
        char link[PATH_MAX];
        const ssize_t size = ::readlink(path.c_str(), link, sizeof link);
        if (size < 0 || size == sizeof link) {
            why = size < 0 ? Reason(errno) : kNameTooLong;
            return false;
        }
        path = path.parent_path() / std::string(link, static_cast<size_t>(size));
    }
    why = Reason(ELOOP);
    return false;
}

// The target's folder and the target in it.
struct Place {
    Descriptor folder;
    bool flushable = false;  // opened for reading: a drop box is only reached
    std::string folderPath;
    std::string name;
    std::string Path() const { return folderPath + "/" + name; }
};

bool OpenFolder(Place& place, std::string& why) {
    place.folder.fd = ::open(place.folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    place.flushable = place.folder.fd >= 0;
#ifdef O_PATH
    if (place.folder.fd < 0 && errno == EACCES) {
        place.folder.fd = ::open(place.folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
#endif
    if (place.folder.fd >= 0) return true;
    why = errno == ENOENT || errno == ENOTDIR ? kNoFolder : Reason(errno);
    return false;
}

// Only a flushed folder keeps a rename. A folder that cannot be opened to be
// flushed, or whose file system cannot flush folders, counts as flushed: the
// file at the path is whole either way.
bool FlushFolder(const Place& place) {
    if (!place.flushable || ::fsync(place.folder.fd) == 0) return true;
    return errno == EINVAL || errno == ENOTSUP;
}

// Copies the access ACL and the user's extended attributes of the target
// onto the new file. False when one of them cannot be read or set.
bool CopyAttributes(const std::string& from, int to) {
#ifdef __linux__
    const ssize_t listed = ::llistxattr(from.c_str(), nullptr, 0);
    if (listed < 0) return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(listed));
    if (listed > 0 && ::llistxattr(from.c_str(), names.data(), names.size()) != listed) return false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size(); at += std::char_traits<char>::length(&names[at]) + 1) {
        const std::string_view name(&names[at]);
        if (!name.starts_with("user.") && name != "system.posix_acl_access") continue;
        const ssize_t size = ::lgetxattr(from.c_str(), name.data(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        if (::lgetxattr(from.c_str(), name.data(), value.data(), value.size()) != size ||
            ::fsetxattr(to, name.data(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
#else
    (void)from;
    (void)to;
#endif
    return true;
}

enum class Outcome { kSaved, kFailed, kInPlace };

// Whether `name` in the folder is the file `file` describes. Where others
// may write the folder, they may have put something else at the name.
bool Names(const Place& place, const std::string& name, const struct stat& file) {
    struct stat named;
    return ::fstatat(place.folder.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev &&
           named.st_ino == file.st_ino;
}

// Gives the new file what the old one had: attributes, owner and group,
// then the mode (a change of owner clears the set-id bits). kInPlace where
// the system does not let us keep them.
Outcome TakeOver(const Place& place, const struct stat& old, int fd, std::string& why) {
    struct stat created;
    if (::fstat(fd, &created) != 0) {
        why = Reason(errno);
        return Outcome::kFailed;
    }
    if (!CopyAttributes(place.Path(), fd)) return Outcome::kInPlace;
    if ((created.st_uid != old.st_uid || created.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid == created.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                 old.st_gid == created.st_gid ? static_cast<gid_t>(-1) : old.st_gid) != 0) {
        if (errno == EPERM) return Outcome::kInPlace;
        why = Reason(errno);
        return Outcome::kFailed;
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        why = Reason(errno);
        return Outcome::kFailed;
    }
    return Outcome::kSaved;
}

// Writes a new file beside the target, opened once and only ever through
// that descriptor, and renames it over the target. An existing target's
// replacement is created readable by us alone until it has the target's
// mode; a new file gets the mode a plain create gives under the umask.
Outcome ReplaceByRename(const Place& place, const struct stat* old, const unsigned char* bytes, size_t length,
                        std::string& why) {
    std::string temporary;
    Descriptor file;
    for (int attempt = 0; attempt < kNameAttempts && file.fd < 0; ++attempt) {
        temporary = TemporaryName();
        file.fd = ::openat(place.folder.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           old ? 0600 : 0666);
        if (file.fd < 0 && errno != EEXIST) break;
    }
    if (file.fd < 0) {
        if ((errno == EACCES || errno == EPERM) && old) return Outcome::kInPlace;
        why = errno == EACCES || errno == EPERM ? kFolderNotWritable : Reason(errno);
        return Outcome::kFailed;
    }
    Outcome outcome = Outcome::kSaved;
    if (!WriteAll(file.fd, bytes, length)) {
        why = Reason(errno);
        outcome = Outcome::kFailed;
    }
    if (outcome == Outcome::kSaved && old) outcome = TakeOver(place, *old, file.fd, why);
    // The bytes are on the disk before the rename makes them the document, so
    // that a crash leaves the old document or the whole new one.
    struct stat written;
    if (outcome == Outcome::kSaved && (::fsync(file.fd) != 0 || ::fstat(file.fd, &written) != 0)) {
        why = Reason(errno);
        outcome = Outcome::kFailed;
    }
    // Only our own file takes the target's name; what another user put in
    // its place is left to them.
    if (outcome == Outcome::kSaved && !Names(place, temporary, written)) {
        why = kSwapped;
        return Outcome::kFailed;
    }
    // A second descriptor keeps the file, and so its inode number, until its
    // name has been checked after the rename: were it freed, another user's
    // file could take that number and pass for it.
    Descriptor kept;
    if (outcome == Outcome::kSaved && ((kept.fd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0)) < 0 || !file.Close())) {
        why = Reason(errno);
        outcome = Outcome::kFailed;
    }
    if (outcome == Outcome::kSaved &&
        ::renameat(place.folder.fd, temporary.c_str(), place.folder.fd, place.name.c_str()) != 0) {
        why = errno == ENOENT ? kSwapped : Reason(errno);
        outcome = Outcome::kFailed;
    }
    if (outcome != Outcome::kSaved) {
        ::unlinkat(place.folder.fd, temporary.c_str(), 0);
        return outcome;
    }
    // A swap just before the rename put another file at the target: the
    // document is lost, and the save says so.
    if (!Names(place, place.name, written)) {
        why = kSwapped;
        return Outcome::kFailed;
    }
    if (FlushFolder(place)) return Outcome::kSaved;
    why = "the folder cannot be flushed: " + Reason(errno);
    return Outcome::kFailed;
}

// Writes the whole document over the existing file and flushes it. Room for
// the document is taken before the first byte is written, so that a full
// disk leaves the old document whole where the file system can say so.
std::string SaveInPlace(const Place& place, const unsigned char* bytes, size_t length) {
    Descriptor file(::openat(place.folder.fd, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) return errno == EACCES || errno == EPERM ? kWriteProtected : Reason(errno);
    struct stat opened;
    if (::fstat(file.fd, &opened) != 0) return Reason(errno);
    if (!S_ISREG(opened.st_mode)) return kNotARegularFile;
#ifdef __linux__
    if (length > 0 && ::fallocate(file.fd, 0, 0, static_cast<off_t>(length)) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) {
        return Reason(errno);
    }
#endif
    if (!WriteAll(file.fd, bytes, length) || ::ftruncate(file.fd, static_cast<off_t>(length)) != 0 ||
        ::fsync(file.fd) != 0 || !file.Close()) {
        return Reason(errno);
    }
    return {};
}

std::string SaveFile(std::filesystem::path target, const unsigned char* bytes, size_t length) {
    std::string why;
    if (!FollowLinks(target, why)) return why;
    Place place;
    place.name = target.filename().string();
    if (place.name.empty()) return kNotARegularFile;
    place.folderPath = target.has_parent_path() ? target.parent_path().string() : ".";
    if (!OpenFolder(place, why)) return why;

    struct stat old;
    const bool exists = ::fstatat(place.folder.fd, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return Reason(errno);
    if (exists) {
        if (!S_ISREG(old.st_mode)) return kNotARegularFile;
        // A file nobody may write is protected from us too, even when the
        // system would let us write it.
        if ((old.st_mode & 0222) == 0) return kWriteProtected;
        if (::faccessat(place.folder.fd, place.name.c_str(), W_OK, AT_EACCESS) != 0) {
            return errno == EACCES || errno == EPERM ? kWriteProtected : Reason(errno);
        }
        // Every name of the file sees the new document only when it is written in place.
        if (old.st_nlink > 1) return SaveInPlace(place, bytes, length);
    }
    switch (ReplaceByRename(place, exists ? &old : nullptr, bytes, length, why)) {
        case Outcome::kSaved: return {};
        case Outcome::kInPlace: return SaveInPlace(place, bytes, length);
        case Outcome::kFailed: break;
    }
    return why;
}

#endif

std::filesystem::path NativePath(const String& path) {
#ifdef _WIN32
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
#else
    return std::filesystem::path(qelcore::utility::UTF16to8(path));
#endif
}

}  // namespace

bool WriteFileAtomically(const String& target, const unsigned char* bytes, size_t length) {
    const std::string why = target.empty() ? std::string("no file name") : SaveFile(NativePath(target), bytes, length);
    if (why.empty()) return true;
    TraceFailure(target, why);
    return false;
}

}  // namespace vspl

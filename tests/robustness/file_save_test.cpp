// Saves over files as users keep them: afterwards the file is what it was
// (mode, owner, links, attributes) and holds the new document, or the save
// fails with its reason and leaves it untouched. Each save runs in a child
// process, as an unprivileged user where permissions matter.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "xml/file_save.h"

namespace vspl {
namespace {

using test::ReadFile;

// Runs a table of situations through WriteFileAtomically and compares the disk before and after.
// For each row a set-up function builds a folder and answers the path to save to; a forked child
// then takes on the row's umask, size limit and user, saves, and reports through its exit code and
// a pipe that carries its trace. The parent keeps its own rights and checks the outcome.
// Attributes and folder entries are recorded between set-up and save, so that order must hold.
// Rows that need root are skipped and named when another user runs the test.
constexpr char kOld[] = "old session\n";
// Longer than kOld, 25 bytes against 12, so that a size limit can fall between them. The full-disk
// row allows sizeof kOld + 4 = 17 bytes, enough for the old text but not for the new.
constexpr char kNew[] = "<vmtx>new session</vmtx>\n";
constexpr char kTarget[] = "session.vmtx";

struct User {
    uid_t uid;
    gid_t gid;
};

// Falls back in steps where the system lacks a name: the group is nogroup, else the primary group
// of nobody, else 65534.
User Nobody() {
    const passwd* user = getpwnam("nobody");
    const group* group = getgrnam("nogroup");
    return {user ? user->pw_uid : 65534, group ? group->gr_gid : (user ? user->pw_gid : 65534)};
}

enum class Owner { kSelf, kNobody };

// Called in the parent, so kSelf is the user running the test even in rows whose child saves as
// nobody. In those rows a kSelf file belongs to somebody else.
User Of(Owner owner) { return owner == Owner::kNobody ? Nobody() : User{geteuid(), getegid()}; }

void MakeFile(const std::string& path, mode_t mode, Owner owner = Owner::kSelf) {
    // The temporary stream closes at the end of this statement, so the text is written before
    // owner and mode change. Setting the mode last allows read-only files and gives the exact bits
    // whatever the umask.
    std::ofstream(path, std::ios::binary) << kOld;
    const User user = Of(owner);
    if (chown(path.c_str(), user.uid, user.gid) != 0 || chmod(path.c_str(), mode) != 0) {
        throw std::runtime_error("cannot set up " + path);
    }
}

// The text is stored as it is and need not name anything that exists. A relative one is resolved
// from the folder the link is in.
void MakeLink(const std::string& text, const std::string& path) {
    if (symlink(text.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
}

// An access ACL granting `nobody` reading beside mode 0640, in the kernel's
// form of the system.posix_acl_access attribute.
std::string AclGrantingNobodyRead() {
    // Two 16-bit fields and one of 32 bits fill 8 bytes without padding, so the structs can be
    // copied straight into the value: 4 bytes of version and five entries make 44.
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    const uint32_t none = UINT32_MAX;
    // Only the second entry carries an id, that of nobody, with 4 for reading. The 6, 4 and 0
    // among the others agree with the mode 0640 that the row expects afterwards.
    const Entry entries[] = {
        {0x01, 6, none}, {0x02, 4, Nobody().uid}, {0x04, 4, none}, {0x10, 4, none}, {0x20, 0, none}};
    const uint32_t version = 2;
    std::string value(reinterpret_cast<const char*>(&version), sizeof version);
    for (const Entry& entry : entries) value.append(reinterpret_cast<const char*>(&entry), sizeof entry);
    return value;
}

std::map<std::string, std::string> Attributes(const std::string& path) {
    std::map<std::string, std::string> attributes;
    std::vector<char> names(65536);
    // The l forms look at a link itself and not at what it names. On failure the result is -1, the
    // loop does not run and the map is empty, which is what a file not yet made gives.
    const ssize_t listed = llistxattr(path.c_str(), names.data(), names.size());
    // The names lie one after another, each ended by a zero byte. For "user.vmtx.test", 14
    // characters, the step is 15.
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(&names[at])) + 1) {
        std::string value(65536, '\0');
        const ssize_t size = lgetxattr(path.c_str(), &names[at], value.data(), value.size());
        attributes[&names[at]] = value.substr(0, size < 0 ? 0 : static_cast<size_t>(size));
    }
    return attributes;
}

// Paths are relative to the folder, such as "data/real.vmtx", so they compare directly with the
// file named in a row. A folder that cannot be opened gives an empty set.
std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> entries;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        entries.insert(entry.path().lexically_relative(folder).string());
    }
    return entries;
}

// Starts as not saved with an empty trace, so a pipe that cannot be made also fails the rows that
// expect a refusal, for want of the reason.
struct Saved {
    bool saved = false;
    std::string trace;
};

// Saves kNew to `target` in a child process with the given umask and file
// size limit, as `nobody` when asked, with the save's trace channel enabled.
Saved SaveInChild(const std::string& target, bool asNobody, mode_t mask, rlim_t sizeLimit) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Everything the child writes to its standard error reaches the parent, so a row that
        // expects an empty trace also requires a silent child.
        dup2(channel[1], STDERR_FILENO);
        umask(mask);
        // By default this signal ends the process; ignored, it lets the write return an error that
        // the save has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit fileSize{sizeLimit, sizeLimit};
        // Done before the user changes, because raising a hard limit to RLIM_INFINITY may need
        // privilege.
        if (setrlimit(RLIMIT_FSIZE, &fileSize) != 0) _exit(100);
        const User nobody = Nobody();
        // The user id goes last: without root the process could no longer change its groups.
        // Clearing the supplementary groups keeps root's memberships from granting access that
        // nobody lacks.
        if (asNobody && (setgroups(0, nullptr) != 0 || setresgid(nobody.gid, nobody.gid, nobody.gid) != 0 ||
                         setresuid(nobody.uid, nobody.uid, nobody.uid) != 0)) {
            _exit(100);
        }
        alarm(20);  // a save that blocks (on a FIFO) ends here
        setenv("VMTX_TRACE", kSaveTraceChannel, 1);
        // The size leaves out the terminating zero of the literal.
        const bool saved =
            WriteFileAtomically(test::ToUtf16(target), reinterpret_cast<const unsigned char*>(kNew), sizeof kNew - 1);
        // _exit skips the exit handlers and stream buffers copied from the parent, which would
        // otherwise run or print twice. Codes 0 and 1 are the save's answer; 100 above means the
        // child could not be prepared.
        _exit(saved ? 0 : 1);
    }
    // While the parent holds a write end open, the read loop below never sees the end of the pipe.
    close(channel[1]);
    Saved result;
    char buffer[4096];
    // Reads to the end before waiting, since a child blocked on a full pipe would never exit.
    for (ssize_t size; (size = read(channel[0], buffer, sizeof buffer)) > 0;) result.trace.append(buffer, size);
    close(channel[0]);
    int status = 0;
    // A failed fork is tested first, as waitpid with -1 would wait for any child. A child ended by
    // the alarm has not exited normally and lands here too, and the added text fails rows that
    // expect an empty trace.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        result.trace += "the child did not end normally";
        return result;
    }
    result.saved = WEXITSTATUS(status) == 0;
    return result;
}

enum class Kind { kRegular, kLink, kFifo, kCharDevice };

// A link shows up only in a mode from lstat. Whatever is not a link, FIFO or character device
// counts as regular, folders included.
Kind KindOf(mode_t mode) {
    if (S_ISLNK(mode)) return Kind::kLink;
    if (S_ISFIFO(mode)) return Kind::kFifo;
    if (S_ISCHR(mode)) return Kind::kCharDevice;
    return Kind::kRegular;
}

TEST(FileSave, TheSavedFileStaysWhatItWas) {
    // 250 + 5 = 255 bytes, the longest name common Linux file systems take, so a temporary name
    // made by adding to it would not fit.
    const std::string longName = std::string(250, 'n') + ".vmtx";
    struct Case {
        const char* name;
        mode_t folderMode;
        // Builds the case in the folder; answers the path the save is given.
        std::function<std::string(const std::string& folder)> setUp;
        bool asNobody;
        mode_t umask;
        bool saved;
        const char* reason;  // traced when the save fails
        Kind targetKind;     // of the path the save is given
        const char* linkText;
        std::string file;   // the file that holds the document, in the folder
        const char* bytes;  // in it afterwards; null for no regular file
        // Zero means that there is nothing to look at afterwards, and skips the checks of kind,
        // mode and owner.
        mode_t mode;
        Owner owner;
        const char* otherLink = nullptr;   // another name of the file
        rlim_t sizeLimit = RLIM_INFINITY;  // on the files the save writes, as a full disk
        // Needed where the owner column does not show it: the file stays ours while its link is
        // given away.
        bool setsOwners = false;           // the set-up gives files to another user
    };
    const auto in = [](const std::string& folder, const std::string& name) { return folder + "/" + name; };
    const auto plain = [in](mode_t mode, Owner owner) {
        // Captures by value, because the set-up runs long after plain has returned and its
        // parameters are gone.
        return [in, mode, owner](const std::string& folder) {
            MakeFile(in(folder, kTarget), mode, owner);
            return in(folder, kTarget);
        };
    };
    // Two names for one file. Renaming a new file over the first would leave the second with the
    // old document, so the save must write in place.
    const auto hardLinked = [in](const std::string& folder) {
        MakeFile(in(folder, kTarget), 0640);
        if (link(in(folder, kTarget).c_str(), in(folder, "other.vmtx").c_str()) != 0) throw std::runtime_error("link");
        return in(folder, kTarget);
    };
    const auto nothing = [in](const std::string& folder) { return in(folder, kTarget); };
    // New files show the umask at work: 0666 without 027 is 0640, and without 002 it is 0664. For
    // mode 0464 the system looks only at the owner's digit when the owner saves, so nobody gets 4,
    // reading, although the group has 6.
    const Case cases[] = {
        {"a private file keeps its mode", 0755, plain(0600, Owner::kSelf), false, 022, true, nullptr, Kind::kRegular,
         nullptr, kTarget, kNew, 0600, Owner::kSelf},
        {"a new file takes 0666 under the umask 027", 0755, nothing, false, 027, true, nullptr, Kind::kRegular, nullptr,
         kTarget, kNew, 0640, Owner::kSelf},
        {"a new file takes 0666 under the umask 002", 0755, nothing, false, 002, true, nullptr, Kind::kRegular, nullptr,
         kTarget, kNew, 0664, Owner::kSelf},
        {"a symbolic link is followed and stays a link", 0755,
         [in](const std::string& folder) {
             // The document lies in a different folder from the link, so the link's text has to be
             // resolved and not merely its last name used.
             std::filesystem::create_directory(in(folder, "data"));
             MakeFile(in(folder, "data/real.vmtx"), 0640);
             MakeLink("data/real.vmtx", in(folder, kTarget));
             return in(folder, kTarget);
         },
         false, 022, true, nullptr, Kind::kLink, "data/real.vmtx", "data/real.vmtx", kNew, 0640, Owner::kSelf},
        {"a link to nothing creates the file it names", 0755,
         [in](const std::string& folder) {
             MakeLink("made.vmtx", in(folder, kTarget));
             return in(folder, kTarget);
         },
         false, 022, true, nullptr, Kind::kLink, "made.vmtx", "made.vmtx", kNew, 0644, Owner::kSelf},
        {"every hard link sees the new document", 0755, hardLinked, false, 022, true, nullptr, Kind::kRegular, nullptr,
         kTarget, kNew, 0640, Owner::kSelf, "other.vmtx"},
        {"a full disk leaves a file written in place whole", 0755, hardLinked, false, 022, false, "no room on the disk",
         Kind::kRegular, nullptr, kTarget, kOld, 0640, Owner::kSelf, "other.vmtx", sizeof kOld + 4},
        {"a file read-only for us is refused", 0777, plain(0444, Owner::kNobody), true, 022, false,
         "the file is write-protected", Kind::kRegular, nullptr, kTarget, kOld, 0444, Owner::kNobody},
        {"a file of another user's that we may not write is refused", 0777, plain(0644, Owner::kSelf), true, 022, false,
         "the file is write-protected", Kind::kRegular, nullptr, kTarget, kOld, 0644, Owner::kSelf},
        {"a file whose group may write it but not its owner, who saves, is refused", 0777,
         plain(0464, Owner::kNobody), true, 022, false, "the file is write-protected", Kind::kRegular, nullptr, kTarget,
         kOld, 0464, Owner::kNobody},
        {"a file that nobody may write is refused even to root", 0755, plain(0444, Owner::kSelf), false, 022, false,
         "the file is write-protected", Kind::kRegular, nullptr, kTarget, kOld, 0444, Owner::kSelf},
        {"another user's file that we may write keeps its owner", 0777, plain(0666, Owner::kSelf), true, 022, true,
         nullptr, Kind::kRegular, nullptr, kTarget, kNew, 0666, Owner::kSelf},
        {"root keeps the owner of a user's file", 0755, plain(0640, Owner::kNobody), false, 022, true, nullptr,
         Kind::kRegular, nullptr, kTarget, kNew, 0640, Owner::kNobody},
        {"a writable file in a folder we may not write is written in place", 0755, plain(0644, Owner::kNobody), true,
         022, true, nullptr, Kind::kRegular, nullptr, kTarget, kNew, 0644, Owner::kNobody},
        {"a folder we may write but not read is saved into", 0733, plain(0644, Owner::kNobody), true, 022, true,
         nullptr, Kind::kRegular, nullptr, kTarget, kNew, 0644, Owner::kNobody},
        {"a name of 255 bytes", 0755,
         [in, longName](const std::string& folder) {
             MakeFile(in(folder, longName), 0644);
             return in(folder, longName);
         },
         false, 022, true, nullptr, Kind::kRegular, nullptr, longName, kNew, 0644, Owner::kSelf},
        {"a FIFO is refused untouched", 0755,
         [in](const std::string& folder) {
             // Opening a FIFO to write waits for a reader, and there is none here.
             if (mkfifo(in(folder, kTarget).c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
             return in(folder, kTarget);
         },
         false, 022, false, "not a regular file", Kind::kFifo, nullptr, kTarget, nullptr, 0644, Owner::kSelf},
        {"a device node is refused untouched", 0755,
         [in](const std::string& folder) {
             if (mknod(in(folder, kTarget).c_str(), S_IFCHR | 0644, makedev(1, 3)) != 0)
                 throw std::runtime_error("mknod");
             return in(folder, kTarget);
         },
         false, 022, false, "not a regular file", Kind::kCharDevice, nullptr, kTarget, nullptr, 0644, Owner::kSelf},
        {"a link to a FIFO is refused", 0755,
         [in](const std::string& folder) {
             if (mkfifo(in(folder, "fifo").c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
             MakeLink("fifo", in(folder, kTarget));
             return in(folder, kTarget);
         },
         false, 022, false, "not a regular file", Kind::kLink, "fifo", "fifo", nullptr, 0644, Owner::kSelf},
        {"another user's link in a sticky folder that everyone may write is not followed", 01777,
         [in](const std::string& folder) {
             MakeFile(in(folder, "mine.vmtx"), 0644);
             MakeLink("mine.vmtx", in(folder, kTarget));
             // lchown changes the link and not the file behind it, so the link's owner is all that
             // sets this row apart from the next.
             if (lchown(in(folder, kTarget).c_str(), Nobody().uid, Nobody().gid) != 0) {
                 throw std::runtime_error("lchown");
             }
             return in(folder, kTarget);
         },
         false, 022, false, "a link another user made in a shared folder", Kind::kLink, "mine.vmtx", "mine.vmtx", kOld,
         0644, Owner::kSelf, nullptr, RLIM_INFINITY, true},
        {"our own link in a sticky folder that everyone may write is followed", 01777,
         [in](const std::string& folder) {
             MakeFile(in(folder, "mine.vmtx"), 0644);
             MakeLink("mine.vmtx", in(folder, kTarget));
             return in(folder, kTarget);
         },
         false, 022, true, nullptr, Kind::kLink, "mine.vmtx", "mine.vmtx", kNew, 0644, Owner::kSelf},
        {"a missing folder", 0755, [in](const std::string& folder) { return in(folder, "missing/session.vmtx"); },
         false, 022, false, "the folder does not exist", Kind::kRegular, nullptr, "missing/session.vmtx", nullptr, 0,
         Owner::kSelf},
        {"the access ACL and the user's attributes are kept", 0755,
         [in](const std::string& folder) {
             const std::string path = in(folder, kTarget);
             MakeFile(path, 0640);
             const std::string acl = AclGrantingNobodyRead();
             // The value is 4 bytes without a terminating zero. Both attributes are in the map
             // taken before the save, and must come back equal.
             if (setxattr(path.c_str(), "user.vmtx.test", "kept", 4, 0) != 0 ||
                 setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
                 throw std::runtime_error("this file system keeps no extended attributes");
             }
             return path;
         },
         false, 022, true, nullptr, Kind::kRegular, nullptr, kTarget, kNew, 0640, Owner::kSelf},
    };
    // One case; a failed assertion ends that case only.
    const auto check = [](const Case& c) {
        test::ScratchFolder scratch;
        // Execute permission for others lets a child running as nobody pass through to the case's
        // folder.
        ASSERT_EQ(chmod(scratch.Folder().c_str(), 0711), 0);
        const std::string folder = scratch.Path("case");
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        // An exception from a set-up is not confined to its row: it leaves the loop and ends the
        // whole test.
        const std::string target = c.setUp(folder);
        // Comes after the set-up, and through chmod, so that the umask cannot trim modes such as
        // 01777.
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const std::string file = folder + "/" + c.file;
        const std::map<std::string, std::string> attributes = Attributes(file);
        std::set<std::string> entries = Entries(folder);

        const Saved saved = SaveInChild(target, c.asNobody, c.umask, c.sizeLimit);

        EXPECT_EQ(saved.saved, c.saved) << saved.trace;
        if (c.saved) {
            EXPECT_EQ(saved.trace, "");
        } else {
            // A search, as the trace line begins with text that is not compared. The line end
            // after the reason keeps a longer message from matching.
            EXPECT_NE(saved.trace.find("> <app::SessionSave> <1> cannot save " + target + ": " + c.reason + "\r\n"),
                      std::string::npos)
                << saved.trace;
        }
        struct stat status;
        if (c.mode != 0) {
            ASSERT_EQ(lstat(target.c_str(), &status), 0);
            EXPECT_EQ(KindOf(status.st_mode), c.targetKind);
            if (c.linkText) {
                std::error_code noLink;
                EXPECT_EQ(std::filesystem::read_symlink(target, noLink).string(), c.linkText);
            }
            // For a link, this is the file behind it, which has to keep its own mode and owner.
            ASSERT_EQ(lstat(file.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.mode) << std::oct << (status.st_mode & 07777);
            EXPECT_EQ(status.st_uid, Of(c.owner).uid);
            EXPECT_EQ(status.st_gid, Of(c.owner).gid);
            if (c.targetKind == Kind::kCharDevice) {
                EXPECT_EQ(status.st_rdev, makedev(1, 3));
            }
            if (!c.bytes) {
                EXPECT_NE(KindOf(status.st_mode), Kind::kRegular);
            }
        }
        if (c.bytes) {
            EXPECT_EQ(ReadFile(file), c.bytes);
            // A file the save creates had no attributes in the earlier map, so it must have none
            // now.
            EXPECT_EQ(Attributes(file), attributes);
        }
        if (c.otherLink) {
            EXPECT_EQ(ReadFile(folder + "/" + c.otherLink), c.bytes);
        }
        // No temporary file is left: the folder holds what it held, and the saved file.
        if (c.saved) entries.insert(c.file);
        EXPECT_EQ(Entries(folder), entries);
    };
    std::string skipped;
    for (const Case& c : cases) {
        // Without root only rows that stay with the current user can run; the others are collected
        // by name.
        if (geteuid() != 0 && (c.asNobody || c.owner == Owner::kNobody || c.targetKind == Kind::kCharDevice ||
                               c.setsOwners)) {
            skipped += std::string("\n  ") + c.name;
            continue;
        }
        SCOPED_TRACE(c.name);
        check(c);
    }
    if (!skipped.empty()) {
        // Comes after the loop so that the remaining rows have run. A failure in one of them still
        // makes the test fail and not count as skipped.
        GTEST_SKIP() << "these cases set owners, make a device node or save as nobody, which needs root:" << skipped;
    }
}

}  // namespace
}  // namespace vspl
#endif

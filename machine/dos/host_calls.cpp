/*
 * Makes the host's system calls, with the kernel's own result and errno as the answer. Apart from
 * the two that close a descriptor, the wrappers go through run, which asks fault before an
 * attempt, may fail without reaching the kernel, and repeats a call that a signal interrupted.
 * Calls that move bytes also let fault cap their size, so callers must accept short transfers.
 * opensBeneath_ and linksByDescriptor_ remember which newer kernel ways did not work here, so that
 * later calls go straight to the older way.
 */
#include "machine/dos/host_calls.h"

#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace quorvex::dos {

namespace {

// Meant for the calls that take AT_ flags; openat has its own O_NOFOLLOW, which openDirectory sets
// itself.
int followFlag(Follow follow) {
    return follow == Follow::Links ? 0 : AT_SYMLINK_NOFOLLOW;
}

}  // namespace

const char* hostCallName(HostCall call) {
    // Indexed by the enumerator's value, so the names must stand in the order of HostCall. The
    // assertion below compares only the counts and does not notice two names swapped.
    static constexpr const char* names[] = {
        "open",    "close",           "read",     "write",     "lseek",       "stat",
        "opendir", "readdir",         "mkdir",    "rmdir",     "unlink",      "rename",
        "chmod",   "fchown",          "realpath", "utimensat", "statvfs",     "copy_file_range",
        "fsync",   "ftruncate",       "getxattr", "setxattr",  "removexattr", "ioctl(FICLONE)",
        "linkat",  "open(O_TMPFILE)", "kill",     "flock"};
    static_assert(std::size(names) == HostCallCount, "one name for every host call");
    return names[static_cast<int>(call)];
}

// The same default fault whichever call is asked about.
HostFault HostCalls::fault(HostCall) {
    return {};
}

// `failed` is the value by which the call reports failure (-1, or null for realpath), and it fixes
// the result type, hence ssize_t{-1} and off_t{-1} at the callers. The call itself may run several
// times, so it must be repeatable from the start.
template <typename Result, typename Call>
Result HostCalls::run(HostCall which, Result failed, Call call) {
    for (;;) {
        HostFault chosen = fault(which);
        // A chosen interruption is handled as a real one: fault is asked again and the caller sees
        // nothing of it. Chosen once and then no more, it costs one extra round and still a single
        // kernel call.
        if (chosen.error == EINTR) continue;
        if (chosen.error != 0) {
            errno = chosen.error;
            return failed;
        }
        // Cleared so that the test for EINTR below sees only what this attempt left.
        errno = 0;
        Result result = call(chosen.mostBytes);
        if (result == failed && errno == EINTR) continue;
        return result;
    }
}

int HostCalls::open(const std::filesystem::path& path, int flags, mode_t mode) {
    return openAt(AT_FDCWD, path.c_str(), flags, mode);
}

int HostCalls::openAt(int directory, const char* name, int flags, mode_t mode) {
    // O_TMPFILE contains the bit of O_DIRECTORY, so all its bits are compared: a plain test for
    // non-zero would take an open of a directory for an unnamed file.
    bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    return run(unnamed ? HostCall::OpenUnnamed : HostCall::Open, -1,
               [&](std::size_t) { return ::openat(directory, name, flags, mode); });
}

int HostCalls::close(int descriptor) {
    // Never made again: the descriptor is gone even when close fails (EINTR included).
    HostFault chosen = fault(HostCall::Close);
    // Closed before a chosen error is reported, so the descriptor does not leak when failure is
    // being played.
    int result = ::close(descriptor);
    if (chosen.error != 0) {
        errno = chosen.error;
        return -1;
    }
    return result;
}

ssize_t HostCalls::read(int descriptor, void* buffer, std::size_t count) {
    // With a count of 4096 and a most of 10, at most 10 bytes are read and the result says how
    // many.
    return run(HostCall::Read, ssize_t{-1},
               [&](std::size_t most) { return ::read(descriptor, buffer, std::min(count, most)); });
}

ssize_t HostCalls::write(int descriptor, const void* buffer, std::size_t count) {
    return run(HostCall::Write, ssize_t{-1}, [&](std::size_t most) {
        return ::write(descriptor, buffer, std::min(count, most));
    });
}

ssize_t HostCalls::readAt(int descriptor, void* buffer, std::size_t count, off_t offset) {
    return run(HostCall::Read, ssize_t{-1}, [&](std::size_t most) {
        // The offset is given here, so the descriptor's own position is neither used nor moved.
        return ::pread(descriptor, buffer, std::min(count, most), offset);
    });
}

ssize_t HostCalls::writeAt(int descriptor, const void* buffer, std::size_t count, off_t offset) {
    return run(HostCall::Write, ssize_t{-1}, [&](std::size_t most) {
        return ::pwrite(descriptor, buffer, std::min(count, most), offset);
    });
}

off_t HostCalls::seek(int descriptor, off_t offset, int whence) {
    return run(HostCall::Seek, off_t{-1},
               [&](std::size_t) { return ::lseek(descriptor, offset, whence); });
}

int HostCalls::status(const std::filesystem::path& path, struct stat& result, Follow follow) {
    return run(HostCall::Status, -1, [&](std::size_t) {
        return ::fstatat(AT_FDCWD, path.c_str(), &result, followFlag(follow));
    });
}

int HostCalls::statusAt(int directory, const char* name, struct stat& result, Follow follow) {
    return run(HostCall::Status, -1, [&](std::size_t) {
        return ::fstatat(directory, name, &result, followFlag(follow));
    });
}

int HostCalls::statusOf(int descriptor, struct stat& result) {
    return run(HostCall::Status, -1, [&](std::size_t) { return ::fstat(descriptor, &result); });
}

int HostCalls::openDirectory(int directory, const char* name, Follow follow) {
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow == Follow::Links ? 0 : O_NOFOLLOW);
    return run(HostCall::OpenDirectory, -1,
               [&](std::size_t) { return ::openat(directory, name, flags); });
}

// Opens a directory by a path relative to `root`, following no link in any part of it. The kernel
// does it in one call where it can; otherwise openEachName walks the path.
int HostCalls::openDirectoryBeneath(int root, const char* path) {
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    return run(HostCall::OpenDirectory, -1, [&](std::size_t) {
        if (opensBeneath_) {
            open_how how{};
            how.flags = Flags;
            // O_NOFOLLOW would guard the last name only; these refuse a link anywhere on the way
            // (ELOOP) and a path that leaves the root (EXDEV).
            how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
            long result = ::syscall(SYS_openat2, root, path, &how, sizeof how);
            if (result >= 0 || errno == EINTR) return static_cast<int>(result);
            // An older kernel, or a filter that forbids the call: one name at a time.
            if (errno != ENOSYS && errno != EPERM && errno != E2BIG) return -1;
            opensBeneath_ = false;
        }
        return openEachName(root, path, Flags);
    });
}

// Holds one directory at a time: for "a/b" it duplicates the root, opens a from it, closes the
// duplicate, opens b from a, closes a and returns b. It runs inside run's call, so an interrupted
// walk starts again from the root.
int HostCalls::openEachName(int root, const char* path, int flags) {
    std::string rest = path;
    // A duplicate, so that the loop can close whatever it stands on and leave the caller's root
    // open. An empty path or "." returns this duplicate.
    int at = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
    std::size_t start = 0;
    while (at >= 0 && start < rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        std::string name = rest.substr(start, end - start);
        // After the last name this is one past the end, which ends the loop.
        start = end + 1;
        if (name.empty() || name == ".") continue;
        // Refused wherever it stands, even in "a/../b", which would stay below the root.
        if (name == "..") {
            ::close(at);
            errno = EXDEV;  // never above the root
            return -1;
        }
        int next = ::openat(at, name.c_str(), flags | O_NOFOLLOW);
        // Kept because fstatat and close below may overwrite errno; it is put back before the loop
        // goes on or ends.
        int error = errno;
        // A link there is told as openat2 tells it, not as a name that is no directory.
        struct stat own {};
        if (next < 0 && error == ENOTDIR &&
            ::fstatat(at, name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
            error = ELOOP;
        ::close(at);
        errno = error;
        at = next;
    }
    return at;
}

ssize_t HostCalls::readDirectory(int descriptor, void* buffer, std::size_t size) {
    // Never shortened: a buffer too small for one entry is refused (EINVAL).
    return run(HostCall::ReadDirectory, ssize_t{-1},
               [&](std::size_t) { return ::getdents64(descriptor, buffer, size); });
}

// Outside fault and without a result: a failure to close goes unreported.
void HostCalls::closeDirectory(int descriptor) {
    ::close(descriptor);
}

int HostCalls::makeDirectory(const std::filesystem::path& path, mode_t mode) {
    return run(HostCall::MakeDirectory, -1,
               [&](std::size_t) { return ::mkdir(path.c_str(), mode); });
}

int HostCalls::makeDirectoryAt(int directory, const char* name, mode_t mode) {
    return run(HostCall::MakeDirectory, -1,
               [&](std::size_t) { return ::mkdirat(directory, name, mode); });
}

// Removes only an empty directory, so its entries must go first; unlinkAt is the one for
// everything else.
int HostCalls::removeDirectoryAt(int directory, const char* name) {
    return run(HostCall::RemoveDirectory, -1,
               [&](std::size_t) { return ::unlinkat(directory, name, AT_REMOVEDIR); });
}

int HostCalls::removeDirectory(const std::filesystem::path& path) {
    return run(HostCall::RemoveDirectory, -1, [&](std::size_t) { return ::rmdir(path.c_str()); });
}

int HostCalls::unlink(const std::filesystem::path& path) {
    return run(HostCall::Unlink, -1, [&](std::size_t) { return ::unlink(path.c_str()); });
}

int HostCalls::unlinkAt(int directory, const char* name) {
    return run(HostCall::Unlink, -1, [&](std::size_t) { return ::unlinkat(directory, name, 0); });
}

int HostCalls::rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      unsigned flags) {
    return renameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

int HostCalls::renameAt(int fromDirectory, const char* from, int toDirectory, const char* to,
                        unsigned flags) {
    return run(HostCall::Rename, -1, [&](std::size_t) {
        // Without flags the older call does, so a plain rename does not depend on renameat2 or on
        // the file system knowing its flags.
        if (flags == 0) return ::renameat(fromDirectory, from, toDirectory, to);
        return ::renameat2(fromDirectory, from, toDirectory, to, flags);
    });
}

int HostCalls::changeMode(const std::filesystem::path& path, mode_t mode) {
    return run(HostCall::ChangeMode, -1, [&](std::size_t) { return ::chmod(path.c_str(), mode); });
}

int HostCalls::changeModeOf(int descriptor, mode_t mode) {
    return run(HostCall::ChangeMode, -1, [&](std::size_t) { return ::fchmod(descriptor, mode); });
}

int HostCalls::changeOwnerOf(int descriptor, uid_t owner, gid_t group) {
    return run(HostCall::ChangeOwner, -1,
               [&](std::size_t) { return ::fchown(descriptor, owner, group); });
}

// Empty when the path cannot be resolved, which includes a path that does not exist. realpath
// allocates the text, so it is freed here once copied.
std::filesystem::path HostCalls::resolvePath(const std::filesystem::path& path) {
    char* resolved = run(HostCall::ResolvePath, static_cast<char*>(nullptr),
                         [&](std::size_t) { return ::realpath(path.c_str(), nullptr); });
    if (!resolved) return {};
    std::filesystem::path result = resolved;
    std::free(resolved);
    return result;
}

int HostCalls::setTimes(const std::filesystem::path& path, const std::timespec times[2]) {
    return run(HostCall::SetTimes, -1,
               [&](std::size_t) { return ::utimensat(AT_FDCWD, path.c_str(), times, 0); });
}

int HostCalls::setTimesOf(int descriptor, const std::timespec times[2]) {
    return run(HostCall::SetTimes, -1, [&](std::size_t) { return ::futimens(descriptor, times); });
}

int HostCalls::spaceOf(const std::filesystem::path& path, struct statvfs& result) {
    return run(HostCall::SpaceOf, -1,
               [&](std::size_t) { return ::statvfs(path.c_str(), &result); });
}

// With null offsets both descriptors' positions advance by what was copied, so a caller can repeat
// the call for the rest; 0 means the source is at its end.
ssize_t HostCalls::copyRange(int from, int to, std::size_t count) {
    return run(HostCall::CopyRange, ssize_t{-1}, [&](std::size_t most) {
        return ::copy_file_range(from, nullptr, to, nullptr, std::min(count, most), 0);
    });
}

int HostCalls::clone(int from, int to) {
    // The request is made on the destination and takes the source as its argument, hence the
    // reversed order.
    return run(HostCall::Clone, -1, [&](std::size_t) { return ::ioctl(to, FICLONE, from); });
}

int HostCalls::link(int descriptor, const std::filesystem::path& to) {
    return linkAt(descriptor, AT_FDCWD, to.c_str());
}

int HostCalls::linkAt(int descriptor, int directory, const char* name) {
    return run(HostCall::Link, -1, [&](std::size_t) {
        // The descriptor itself where the kernel lets its opener name it; else (older kernels
        // ask for a privilege there) through its name in /proc.
        if (linksByDescriptor_) {
            if (::linkat(descriptor, "", directory, name, AT_EMPTY_PATH) == 0) return 0;
            // Only ENOENT can mean that the kernel refuses this way; another error, such as EEXIST
            // for a taken name, is the answer.
            if (errno != ENOENT) return -1;
        }
        std::string own = "/proc/self/fd/" + std::to_string(descriptor);
        // The name in /proc is itself a link, so it must be followed to reach the open file.
        int result = ::linkat(AT_FDCWD, own.c_str(), directory, name, AT_SYMLINK_FOLLOW);
        // Given up only once the second way has worked: ENOENT may also come from a missing target
        // directory, and then both ways fail and prove nothing about the kernel.
        if (result == 0) linksByDescriptor_ = false;
        return result;
    });
}

int HostCalls::sync(int descriptor) {
    return run(HostCall::Sync, -1, [&](std::size_t) { return ::fsync(descriptor); });
}

// Leaves out metadata not needed to read the data back, such as the times.
int HostCalls::syncData(int descriptor) {
    return run(HostCall::Sync, -1, [&](std::size_t) { return ::fdatasync(descriptor); });
}

// Only starts the writing of the whole file (a length of 0 reaches to its end) and promises
// nothing about what is on the disk; sync or syncData is still needed for that.
int HostCalls::startWriteBack(int descriptor) {
    return run(HostCall::Sync, -1, [&](std::size_t) {
        return ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
    });
}

int HostCalls::truncate(int descriptor, off_t length) {
    return run(HostCall::Truncate, -1,
               [&](std::size_t) { return ::ftruncate(descriptor, length); });
}

// A value longer than `size` fails with ERANGE rather than being cut, which readKept relies on to
// try again with a larger buffer.
ssize_t HostCalls::getAttribute(const std::filesystem::path& path, const char* name, void* value,
                                std::size_t size) {
    return run(HostCall::GetAttribute, ssize_t{-1},
               [&](std::size_t) { return ::getxattr(path.c_str(), name, value, size); });
}

int HostCalls::setAttribute(const std::filesystem::path& path, const char* name, const void* value,
                            std::size_t size) {
    // Flags of 0 create the attribute or replace the one there.
    return run(HostCall::SetAttribute, -1,
               [&](std::size_t) { return ::setxattr(path.c_str(), name, value, size, 0); });
}

int HostCalls::removeAttribute(const std::filesystem::path& path, const char* name) {
    return run(HostCall::RemoveAttribute, -1,
               [&](std::size_t) { return ::removexattr(path.c_str(), name); });
}

// One object for the whole process, made at first use, so what it learns about the kernel holds
// for all its users.
HostCalls& realHostCalls() {
    static HostCalls host;
    return host;
}

// Number 0 sends nothing and only asks whether the process exists: ESRCH says it does not, while
// EPERM says it does but belongs to another user.
int HostCalls::signal(pid_t process, int number) {
    return run(HostCall::Signal, -1, [&](std::size_t) { return ::kill(process, number); });
}

// A wait broken by a signal is taken up again by run; with LOCK_NB a held lock fails at once with
// EWOULDBLOCK, which is not retried.
int HostCalls::lock(int descriptor, int operation) {
    return run(HostCall::Lock, -1, [&](std::size_t) { return ::flock(descriptor, operation); });
}

}  // namespace quorvex::dos

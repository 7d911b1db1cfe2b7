#pragma once
// Every call the DOS layer makes to the host goes through here, so a test can make any one of
// them fail with the errno it chooses, or move fewer bytes than asked. Each call returns what
// the host's own call returns (-1 or null with errno set on failure); a call interrupted by a
// signal (EINTR) is made again here, so callers never see EINTR. Reads and writes may still
// move fewer bytes than asked: callers go on with the rest.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <limits>

namespace quorvex::dos {

enum class HostCall {
    Open,             // open, openat
    Close,            // close
    Read,             // read, pread
    Write,            // write, pwrite
    Seek,             // lseek
    Status,           // stat, lstat, fstat, fstatat
    OpenDirectory,    // openat of a directory, to read its names
    ReadDirectory,    // getdents64
    MakeDirectory,    // mkdir
    RemoveDirectory,  // rmdir
    Unlink,           // unlink
    Rename,           // renameat2, rename
    ChangeMode,       // chmod, fchmod
    ChangeOwner,      // fchown
    ResolvePath,      // realpath
    SetTimes,         // utimensat, futimens
    SpaceOf,          // statvfs
    CopyRange,        // copy_file_range
    Sync,             // fsync, fdatasync, sync_file_range
    Truncate,         // ftruncate
    GetAttribute,     // getxattr
    SetAttribute,     // setxattr
    RemoveAttribute,  // removexattr
    Clone,            // ioctl FICLONE
    Link,             // linkat
    OpenUnnamed,      // open, openat of a file without a name (O_TMPFILE)
    Signal,           // kill
    Lock,             // flock
};
inline constexpr int HostCallCount = static_cast<int>(HostCall::Lock) + 1;
const char* hostCallName(HostCall call);  // "open", "read", ...

// What a test makes of one call.
struct HostFault {
    int error = 0;  // non-zero: the call fails with this errno and does nothing
    std::size_t mostBytes = std::numeric_limits<std::size_t>::max();  // a short read or write
};

enum class Follow { Links, NotLinks };  // whether a status looks through a symbolic link

class HostCalls {
  public:
    virtual ~HostCalls() = default;

    int open(const std::filesystem::path& path, int flags, mode_t mode = 0);
    int openAt(int directory, const char* name, int flags, mode_t mode = 0);
    int close(int descriptor);
    ssize_t read(int descriptor, void* buffer, std::size_t count);
    ssize_t write(int descriptor, const void* buffer, std::size_t count);
    // At `offset`, the descriptor's own position left as it is.
    ssize_t readAt(int descriptor, void* buffer, std::size_t count, off_t offset);
    ssize_t writeAt(int descriptor, const void* buffer, std::size_t count, off_t offset);
    off_t seek(int descriptor, off_t offset, int whence);
    int status(const std::filesystem::path& path, struct stat& result, Follow follow);
    int statusAt(int directory, const char* name, struct stat& result, Follow follow);
    int statusOf(int descriptor, struct stat& result);
    // The directory `name` in the open directory `directory` (AT_FDCWD: `name` is a path),
    // opened to read its names; through a symbolic link only when `follow` says so.
    int openDirectory(int directory, const char* name, Follow follow);
    // The next entries of an open directory as the kernel gives them (struct dirent64, one
    // after the other): the bytes filled, 0 at the end.
    // The directory at the relative path `path` below the open directory `root`, opened to
    // read its names and to change them, through no symbolic link at all (ELOOP when a name
    // on the way is one): openat2 where the kernel has it, else one name at a time.
    int openDirectoryBeneath(int root, const char* path);
    ssize_t readDirectory(int descriptor, void* buffer, std::size_t size);
    // Closes a directory from openDirectory: only read, so nothing is lost when it fails.
    void closeDirectory(int descriptor);
    int makeDirectory(const std::filesystem::path& path, mode_t mode);
    int makeDirectoryAt(int directory, const char* name, mode_t mode);
    int removeDirectory(const std::filesystem::path& path);
    int removeDirectoryAt(int directory, const char* name);
    int unlink(const std::filesystem::path& path);
    int unlinkAt(int directory, const char* name);
    // `flags` as renameat2 takes them (RENAME_NOREPLACE).
    int rename(const std::filesystem::path& from, const std::filesystem::path& to, unsigned flags);
    // The same, each name in its open directory (AT_FDCWD: the name is a path).
    int renameAt(int fromDirectory, const char* from, int toDirectory, const char* to,
                 unsigned flags);
    int changeMode(const std::filesystem::path& path, mode_t mode);
    int changeModeOf(int descriptor, mode_t mode);
    int changeOwnerOf(int descriptor, uid_t owner, gid_t group);
    // The path with every symbolic link resolved; empty on failure.
    std::filesystem::path resolvePath(const std::filesystem::path& path);
    int setTimes(const std::filesystem::path& path, const std::timespec times[2]);
    int setTimesOf(int descriptor, const std::timespec times[2]);
    int spaceOf(const std::filesystem::path& path, struct statvfs& result);
    ssize_t copyRange(int from, int to, std::size_t count);
    // Makes `to` share every block of `from` (a reflink), where the file system offers it.
    int clone(int from, int to);
    // Gives the open file `descriptor` (one made without a name, O_TMPFILE) the name `to`;
    // fails with EEXIST when the name is in use.
    int link(int descriptor, const std::filesystem::path& to);
    // The same, the name `name` in the open directory `directory`.
    int linkAt(int descriptor, int directory, const char* name);
    int sync(int descriptor);
    // The file's bytes, and what finding them needs (its size), reach the disk; not its times.
    int syncData(int descriptor);
    // Starts writing the file's changed bytes to the disk, without waiting for them.
    int startWriteBack(int descriptor);
    int truncate(int descriptor, off_t length);
    ssize_t getAttribute(const std::filesystem::path& path, const char* name, void* value,
                         std::size_t size);
    int setAttribute(const std::filesystem::path& path, const char* name, const void* value,
                     std::size_t size);
    int removeAttribute(const std::filesystem::path& path, const char* name);
    // Sends `number` to the process `process`; 0 only asks whether it runs (ESRCH: it does not).
    int signal(pid_t process, int number);
    // `operation` as flock takes it (LOCK_SH, LOCK_EX or LOCK_UN, with LOCK_NB).
    int lock(int descriptor, int operation);

  protected:
    // Asked before every call (each retry too); the real host's answer is "no fault".
    virtual HostFault fault(HostCall call);
    // From now on directories are opened beneath another one name at a time, as on a
    // kernel without openat2.
    void openBeneathByNames() { opensBeneath_ = false; }

  private:
    // Makes `call` (given the most bytes it may move) until it is not interrupted.
    template <typename Result, typename Call>
    Result run(HostCall which, Result failed, Call call);

    // openDirectoryBeneath without openat2: each name opened in the one before, never
    // through a link.
    static int openEachName(int root, const char* path, int flags);

    bool linksByDescriptor_ = true;          // linkat with AT_EMPTY_PATH has not been refused yet
    std::atomic<bool> opensBeneath_ = true;  // openat2 has not been refused yet
};

// The host as it is, shared by every Dos that is given no other.
HostCalls& realHostCalls();

}  // namespace quorvex::dos

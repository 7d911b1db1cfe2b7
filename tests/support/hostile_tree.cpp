/*
 * Fills a host directory with entries that are awkward to open, read or name, and supplies the
 * means to see what a program did around them. An OutsideTree comes first, because the
 * HostileTree's links point into it. An OpenWatch can then be set on the files that neverOpened
 * lists, which must exist by that time, and asked afterwards which were opened. hostSnapshot turns
 * a tree into text for comparison; it reads the bytes of regular files only, so it does not itself
 * open a watched FIFO or device node.
 */
#include "support/hostile_tree.h"
#include "support/temp_tree.h"

#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quorvex::testing {

namespace fs = std::filesystem;

namespace {
// The stream is a temporary, closed at the end of the statement, so the bytes are written before a
// caller changes the file's mode.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
}  // namespace

// The names must match those that directory() and file() return. Each text starts with "outside",
// so bytes reached through a link are recognisable.
OutsideTree::OutsideTree() {
    tree.file("dir/inside.txt", "outside inside");
    tree.file("dir/sub/deep.txt", "outside deep");
    tree.file("file.txt", "outside file");
}

std::map<std::string, std::string> hostSnapshot(const fs::path& top) {
    std::map<std::string, std::string> entries;
    auto add = [&](const fs::path& path) {
        // lstat describes a link itself rather than its target, so broken and looping links have a
        // status too.
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0) return;
        std::ostringstream text;
        // The mode is in octal, 100644 for a plain file with mode 644; std::dec is needed because
        // std::oct would stay in force for the times.
        text << std::oct << status.st_mode << std::dec << " " << status.st_mtim.tv_sec << "."
             << status.st_mtim.tv_nsec;
        // Opening a FIFO could block, and the zero device never ends.
        if (S_ISREG(status.st_mode)) text << " [" << hostBytes(path) << "]";
        if (S_ISLNK(status.st_mode)) text << " -> " << fs::read_symlink(path).string();
        // The zeroed buffer is offered one byte short, so the value always ends in a null.
        char kept[64] = {};
        if (::lgetxattr(path.c_str(), "user.DOSATTRIB", kept, sizeof kept - 1) > 0)
            text << " kept " << kept;
        entries[fs::relative(path, top).string()] = text.str();
    };
    // The iterator does not yield the top itself. It also does not follow directory links by
    // default, so a link back to its own directory cannot make the walk endless.
    add(top);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
        add(entry.path());
    return entries;
}

// The last name is 251 + 4 = 255 bytes, the longest Linux commonly allows. A hex escape swallows
// every hex digit after it, so take care with the letter that follows one.
const std::vector<std::string>& HostileTree::oddNames() {
    static const std::vector<std::string> names = {
        "bel\a.txt",       "tab\t.txt",
        "cr\r.txt",        "lf\n.txt",
        "bs\b.txt",        "del\x7f.txt",
        "\x1b[2J.txt",     "\x1b]0;x\x07.txt",
        "bad\xff\xfe.txt", std::string(251, 'n') + ".txt",
    };
    return names;
}

// Expects a directory without these entries: links, FIFO and socket cannot be made over existing
// names, and the constructor then throws.
HostileTree::HostileTree(const fs::path& directory, const OutsideTree& outside)
    : directory_(directory) {
    fs::create_directories(directory_);
    for (const std::string& name : OrdinaryNames) write(directory_ / name, "ordinary " + name);
    for (const std::string& name : oddNames()) write(directory_ / name, "odd");
    fs::create_symlink(directory_ / "nowhere", directory_ / BrokenLink);
    // The target comes first, the new link second. Relative targets resolve from the link's own
    // directory, and the target need not exist yet.
    fs::create_symlink(LoopLinks[1], directory_ / LoopLinks[0]);
    fs::create_symlink(LoopLinks[0], directory_ / LoopLinks[1]);
    fs::create_directory_symlink(outside.directory(), directory_ / OutsideDirectory);
    fs::create_symlink(outside.file(), directory_ / OutsideFile);
    // A directory whose link leads back to itself: each level down is the same directory.
    fs::create_directories(directory_ / LoopDirectory);
    write(directory_ / LoopDirectory / "in.txt", "in the loop");
    fs::create_directory_symlink("../" + LoopDirectory, directory_ / LoopDirectory / "AGAIN");
    if (::mkfifo((directory_ / Fifo).c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
    // The zero device as a node of its own where the test may make one, else a link to it.
    deviceIsNode_ = ::mknod((directory_ / Device).c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    // Making a device node takes privilege, so an ordinary user gets the link.
    if (!deviceIsNode_) fs::create_symlink("/dev/zero", directory_ / Device);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (directory_ / Socket).string();
    // The >= keeps one byte of sun_path for the null: with 108 bytes, a path may have 107. The
    // copy below adds none and relies on the zeroed address.
    if (socket_ < 0 || socketPath.size() >= sizeof address.sun_path)
        throw std::runtime_error("socket");
    socketPath.copy(address.sun_path, socketPath.size());
    // bind is what creates the directory entry.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("bind");
    // Written before its mode drops to 0, after which an ordinary user could not open it; the
    // directory below is filled first for the same reason.
    write(directory_ / Unreadable, "unreadable");
    ::chmod((directory_ / Unreadable).c_str(), 0);
    fs::create_directories(directory_ / UnreadableDirectory);
    write(directory_ / UnreadableDirectory / "hidden.txt", "behind a closed door");
    ::chmod((directory_ / UnreadableDirectory).c_str(), 0);
}

// Closing the socket leaves its name in the directory.
HostileTree::~HostileTree() {
    if (socket_ >= 0) ::close(socket_);
}

// A device that is only a link is left out: the watch does not follow links, so it would not see
// /dev/zero being opened.
std::vector<fs::path> HostileTree::neverOpened() const {
    std::vector<fs::path> files = {directory_ / Fifo};
    if (deviceIsNode_) files.push_back(directory_ / Device);
    return files;
}

OpenWatch::OpenWatch(const std::vector<fs::path>& files) {
    // Non-blocking, so that opened() returns when no events are left instead of waiting.
    descriptor_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error("inotify_init1");
    for (const fs::path& file : files) {
        int watch = ::inotify_add_watch(descriptor_, file.c_str(), IN_OPEN | IN_DONT_FOLLOW);
        if (watch < 0) throw std::runtime_error("inotify_add_watch " + file.string());
        watches_[watch] = file.filename().string();
    }
}

OpenWatch::~OpenWatch() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// Drains the waiting events and adds them to the names from earlier calls, in order of first
// opening.
std::vector<std::string> OpenWatch::opened() {
    // Events are read in place through a cast, so the buffer needs their alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        ssize_t got = ::read(descriptor_, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The kernel can also queue events nobody asked for, such as the one for a watch that
            // ended.
            if (event->mask & IN_OPEN) {
                const std::string& name = watches_[event->wd];
                if (std::find(opened_.begin(), opened_.end(), name) == opened_.end())
                    opened_.push_back(name);
            }
            // Events vary in size: len counts the name bytes after the fixed part.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opened_;
}

}  // namespace quorvex::testing

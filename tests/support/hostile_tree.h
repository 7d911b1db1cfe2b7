#pragma once
// A host directory no DOS disk could hold: links that lead nowhere, round in a loop or out of
// the drive, a FIFO, a socket, a device node, entries nobody may read, and names with control
// characters, escape sequences, broken UTF-8 and 255 bytes; beside them, ordinary files.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace quorvex::testing {

// The place outside the drive the links lead to: a directory with files, and a file.
struct OutsideTree {
    OutsideTree();
    std::filesystem::path directory() const { return tree.root() / "dir"; }
    std::filesystem::path file() const { return tree.root() / "file.txt"; }
    TempTree tree;
};

// Everything below `top` as the host holds it (each name's type, mode, times, bytes, link
// target and kept attributes), to compare before and after.
std::map<std::string, std::string> hostSnapshot(const std::filesystem::path& top);

class HostileTree {
  public:
    // The host names made; the ordinary files hold "ordinary <name>".
    static inline const std::vector<std::string> OrdinaryNames = {"A.TXT", "B.TXT"};
    static inline const std::string Fifo = "fifo.bat", Socket = "socket", Device = "zero.com",
                                    Unreadable = "closed.txt", UnreadableDirectory = "CLOSED",
                                    OutsideDirectory = "OUTDIR", OutsideFile = "outfile.txt",
                                    LoopDirectory = "LOOP", BrokenLink = "broken";
    static inline const std::string LoopLinks[2] = {"loop-a", "loop-b"};  // each to the other
    // Names with control characters, escape sequences, broken UTF-8, and 255 bytes.
    static const std::vector<std::string>& oddNames();

    // Fills `directory` (made if need be), its links out leading into `outside`.
    HostileTree(const std::filesystem::path& directory, const OutsideTree& outside);
    ~HostileTree();
    HostileTree(const HostileTree&) = delete;
    HostileTree& operator=(const HostileTree&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    // The entries that must never be opened: the FIFO and the device node.
    std::vector<std::filesystem::path> neverOpened() const;
    // Whether the device is a node of its own (made as root) or a link to /dev/zero.
    bool deviceIsNode() const { return deviceIsNode_; }

  private:
    std::filesystem::path directory_;
    bool deviceIsNode_ = false;
    int socket_ = -1;  // bound to the socket's name
};

// Watches files for being opened (inotify): none of them may be, even without blocking.
class OpenWatch {
  public:
    explicit OpenWatch(const std::vector<std::filesystem::path>& files);
    ~OpenWatch();
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    // The names opened since the watch began (each once).
    std::vector<std::string> opened();

  private:
    int descriptor_ = -1;
    std::map<int, std::string> watches_;
    std::vector<std::string> opened_;
};

}  // namespace quorvex::testing

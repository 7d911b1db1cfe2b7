/*
 * Numbers directories for the find services and keeps the last listing read. A number is a
 * position in a list that grows by appending, and `entries` turns it back into a path to list.
 */
#include "machine/dos/kernel/searches.h"

#include <algorithm>

namespace quorvex::dos::kernel {

std::uint16_t Searches::directoryNumber(const std::string& directory) {
    auto found = std::find(directories_.begin(), directories_.end(), directory);
    if (found != directories_.end())
        return static_cast<std::uint16_t>(found - directories_.begin());
    // A program that searches a great many directories reuses the numbers from the start.
    if (directories_.size() >= 0xFFFF) directories_.clear();
    directories_.push_back(directory);
    return static_cast<std::uint16_t>(directories_.size() - 1);
}

std::string Searches::directory(std::uint16_t number) const {
    return number < directories_.size() ? directories_[number] : std::string();
}

const std::vector<DirectoryEntry>& Searches::entries(Dos& dos, std::uint16_t number,
                                                     const std::string& pattern, bool fresh) {
    if (fresh || number != listedNumber_ || pattern != listedPattern_) {
        // The sentinel stands while the listing is read: if `listDirectory` throws, the old
        // entries are not left under a number and pattern they no longer belong to.
        listedNumber_ = 0xFFFF;
        listed_ = dos.listDirectory(directory(number), ListOptions{pattern});
        listedNumber_ = number;
        listedPattern_ = pattern;
    }
    return listed_;
}

}  // namespace quorvex::dos::kernel

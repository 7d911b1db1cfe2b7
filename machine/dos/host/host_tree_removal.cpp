// Removing a tree from a host drive: depth first, through the host's own names, so hidden
// entries, broken links and names no short name reaches go too.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "machine/dos/host/directory_cache.h"
#include "machine/dos/host/host_directory.h"
#include "machine/dos/host/host_drive.h"
#include "machine/dos/host/host_location.h"
#include "machine/dos/host_calls.h"
#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

struct TreeRemoval {
    HostCalls& host;
    const std::function<void()>& onEach;
    std::optional<RemovalStop> stop;

    bool stopAt(const std::string& shown, int error, Service service) {
        stop = RemovalStop{shown, failureOfHostError(error, service)};
        return false;
    }

    // Removes what the open directory holds; false once something could not be removed.
    // Every entry is reached through the directory's own descriptor, and a directory below is
    // opened through no link, so one swapped in meanwhile is never followed.
    bool empty(HostDirectory& open, const std::string& shown, dev_t device) {
        HostNames read;
        if (!open.readNames(read)) return stopAt(shown, errno, Service::Directory);
        for (std::size_t index = 0; index < read.names.size(); ++index) {
            std::string name(read.names[index]);
            if (!removeEntry(open.descriptor(), name, shown + "\\" + name, device)) return false;
        }
        return true;
    }

    bool removeEntry(int directory, const std::string& name, const std::string& shown,
                     dev_t device) {
        struct stat status {};
        if (host.statusAt(directory, name.c_str(), status, Follow::NotLinks) != 0) {
            if (errno == ENOENT) return true;  // gone meanwhile
            return stopAt(shown, errno, Service::Delete);
        }
        if (S_ISDIR(status.st_mode)) {
            // Another file system mounted here is not part of this tree.
            if (status.st_dev != device) return stopAt(shown, EBUSY, Service::Directory);
            std::optional<HostDirectory> open =
                HostDirectory::open(host, directory, name.c_str(), Follow::NotLinks);
            if (!open) return stopAt(shown, errno, Service::Directory);
            if (!empty(*open, shown, device)) return false;
            open->close();
            if (host.removeDirectoryAt(directory, name.c_str()) != 0)
                return stopAt(shown, errno, Service::Directory);
        } else if (host.unlinkAt(directory, name.c_str()) != 0) {
            return stopAt(shown, errno, Service::Delete);
        }
        onEach();
        return true;
    }
};

bool isBelowOrAt(const Components& inner, const Components& outer) {
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

}  // namespace

std::optional<RemovalStop> HostDrive::removeTree(const Components& path, TreeTop top,
                                                 const std::string& shownPath,
                                                 const std::function<void()>& onEach) {
    HostLocation drive = root();
    if (path.empty() && top == TreeTop::Removed) throw Failure(PathFileAccessError);
    HostLocation target = drive;
    if (!path.empty()) {
        std::optional<HostLocation> found = locate(cache_, drive, path);
        if (!found) throw Failure(PathNotFound);
        target = *found;
    }
    std::string shown = shownPath;
    if (!shown.empty() && shown.back() == '\\') shown.pop_back();
    TreeRemoval removal{host_, onEach, std::nullopt};
    bool directory = S_ISDIR(target.status.st_mode) && !target.link;
    // DOS keeps the current directory, and every directory above it, in place.
    bool currentGoes = isBelowOrAt(currentDirectory, target.shortNames) &&
                       (top == TreeTop::Removed || currentDirectory.size() > path.size());
    if (directory && currentGoes) throw Failure(PathFileAccessError);
    // A link is removed as a link: only the directory holding its name must be the drive's.
    requireNameInside(target);
    if (!directory || top == TreeTop::Removed) {
        Components parentPath(path.begin(), path.end() - 1);
        HostDirectory parent = openToChange(locateDirectory(cache_, drive, parentPath));
        removal.removeEntry(parent.descriptor(), target.longName, shown, target.status.st_dev);
    } else {
        HostDirectory open = openToChange(target);
        removal.empty(open, shown, target.status.st_dev);
    }
    return removal.stop;
}

}  // namespace quorvex::dos

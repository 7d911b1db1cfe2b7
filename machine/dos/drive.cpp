/*
 * Builds the fallback services of a drive out of the path-based ones that its derived class
 * supplies. openDirectory and holdDirectory resolve the path through directory() and wrap the
 * result, with a reference to the drive, in a small object that hands the drive a full path on
 * each call. These objects keep no host handle of their own, and the drive must outlive them.
 */
#include "machine/dos/drive.h"

#include <algorithm>

#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

using enum FailureCode;

// A directory of a drive with no better way: listed and entered by its path from the root.
class PathWalkedDirectory final : public WalkedDirectory {
  public:
    PathWalkedDirectory(const Drive& drive, Components path)
        : drive_(drive), path_(std::move(path)) {}
    std::optional<HostIdentity> identity() override { return drive_.identity(path_); }
    std::vector<DirectoryEntry> list(const ListOptions& options) override {
        return drive_.list(path_, options);
    }
    // The name is added to a copy, so this directory can still open its other children.
    // Drive::directory then looks the path up afresh, which fails if the directory has gone since
    // it was listed.
    std::unique_ptr<WalkedDirectory> open(const DirectoryEntry& entry) const override {
        Components path = path_;
        path.push_back(entry.name);
        return std::make_unique<PathWalkedDirectory>(drive_, drive_.directory(path));
    }

  private:
    const Drive& drive_;
    Components path_;  // short names from the root
};

// A directory of a drive with no better way: each file reached by its path from the root.
class PathHeldDirectory final : public HeldDirectory {
  public:
    PathHeldDirectory(Drive& drive, Components path) : drive_(drive), path_(std::move(path)) {}
    std::optional<DirectoryEntry> stat(std::string_view name, AttributeDetail) override {
        return drive_.stat(pathOf(name));
    }
    File openListed(const DirectoryEntry& entry) override {
        return drive_.open(pathOf(entry.name), OpenMode::Read);
    }
    std::unique_ptr<PendingFile> openPendingFile(std::string_view name,
                                                 ExistingFile existing) override {
        // A pending file is to create one name, so a pattern such as *.TXT is refused before it
        // reaches the drive.
        if (hasWildcards(name)) throw Failure(FailureCode::BadFileName);
        return drive_.openPendingFile(pathOf(name), existing);
    }
    void makeDirectory(std::string_view name) override { drive_.makeDirectory(pathOf(name)); }
    std::unique_ptr<HeldDirectory> holdDirectory(std::string_view name) override {
        return drive_.holdDirectory(pathOf(name));
    }

  private:
    Components pathOf(std::string_view name) const {
        Components path = path_;
        path.emplace_back(name);
        return path;
    }

    Drive& drive_;
    Components path_;  // short names from the root
};

}  // namespace

std::optional<std::string> Drive::longName(const Components& path) const {
    std::optional<DirectoryEntry> entry = stat(path);
    // A long name equal to the short one counts as none, so a caller gets a value only when the
    // two differ.
    if (!entry || entry->longName.empty() || entry->longName == entry->name) return std::nullopt;
    return entry->longName;
}

void Drive::listEach(const Components& directory, const ListOptions& options,
                     const EntryVisit& visit) const {
    // The whole list is built before the first visit, so a visit that returns false saves the
    // later calls but not the reading.
    for (DirectoryEntry& entry : list(directory, options))
        if (!visit(entry)) return;
}

std::unique_ptr<HeldDirectory> Drive::holdDirectory(const Components& path) {
    return std::make_unique<PathHeldDirectory>(*this, directory(path));
}

std::unique_ptr<WalkedDirectory> Drive::openDirectory(const Components& path) const {
    return std::make_unique<PathWalkedDirectory>(*this, directory(path));
}

// A drive that can store a label has to override this; an empty label, which asks for removal, is
// refused here too.
void Drive::setLabel(const std::string&) {
    throw Failure(FailureCode::PathFileAccessError);
}

}  // namespace quorvex::dos

// Walking a directory tree: depth first, never through a symbolic link, never twice into one
// directory.
#include <set>

#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

bool isDotEntry(const DirectoryEntry& entry) {
    return entry.name == "." || entry.name == "..";
}

std::string joined(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    return path;
}

struct Walker {
    const Drive& drive;
    int driveIndex;
    const std::function<WalkStep(const WalkEvent&)>& visit;
    const ListOptions& options;
    std::set<HostIdentity> entered;  // the directories walked so far

    std::string dosPath(const Components& components) const {
        ParsedPath path;
        path.drive = driveIndex;
        path.components = components;
        return path.text();
    }

    // False when the walk is to stop.
    bool walkDirectory(const Components& directory, const std::string& longPath, int depth) {
        if (std::optional<HostIdentity> identity = drive.identity(directory))
            if (!entered.insert(*identity).second) return true;
        // Every entry, so the directories are found; files are then held to the pattern.
        ListOptions everything = options;
        everything.pattern = "*.*";
        std::vector<DirectoryEntry> entries = drive.list(directory, everything);
        for (DirectoryEntry& entry : entries) {
            if (isDotEntry(entry)) continue;
            Components path = directory;
            path.push_back(entry.name);
            WalkEvent event;
            event.path = dosPath(path);
            event.longPath = longPath.empty() ? entry.longName : joined(longPath, entry.longName);
            event.depth = depth;
            if (!entry.attributes.directory) {
                if (!matchesPattern(options.pattern, entry.name)) continue;
                event.kind = WalkEvent::Kind::File;
                event.entry = std::move(entry);
                if (visit(event) == WalkStep::Stop) return false;
                continue;
            }
            event.kind =
                entry.link ? WalkEvent::Kind::LinkedDirectory : WalkEvent::Kind::EnterDirectory;
            event.entry = std::move(entry);
            WalkStep step = visit(event);
            if (step == WalkStep::Stop) return false;
            if (event.kind == WalkEvent::Kind::LinkedDirectory || step == WalkStep::SkipDirectory)
                continue;
            try {
                if (!walkDirectory(path, event.longPath, depth + 1)) return false;
            } catch (const Failure& failure) {
                WalkEvent unreadable = event;
                unreadable.kind = WalkEvent::Kind::Unreadable;
                unreadable.failure = failure.code();
                if (visit(unreadable) == WalkStep::Stop) return false;
            }
            event.kind = WalkEvent::Kind::LeaveDirectory;
            if (visit(event) == WalkStep::Stop) return false;
        }
        return true;
    }
};

}  // namespace

void Dos::walk(std::string_view directory, const std::function<WalkStep(const WalkEvent&)>& visit,
               const ListOptions& options) const {
    ParsedPath parsed = parse(directory);
    const Drive& owner = drive(parsed.drive);
    Walker walker{owner, parsed.drive, visit, options, {}};
    walker.walkDirectory(owner.directory(parsed.components), "", 0);
}

}  // namespace quorvex::dos

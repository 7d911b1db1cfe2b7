// Walking a directory tree: depth first, never through a symbolic link, never twice into one
// directory. Each directory is opened through the one above it.
#include <set>

#include "machine/dos/dos.h"
#include "machine/dos/drive.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

// `path` with `name` after it, a separator between them.
void setJoined(std::string& result, std::string_view path, std::string_view name) {
    result.assign(path);
    if (!result.empty() && result.back() != '\\') result += '\\';
    result += name;
}

struct Walker {
    const std::function<WalkStep(const WalkEvent&)>& visit;
    ListOptions options;             // the walk's, every directory included
    std::set<HostIdentity> entered;  // the directories walked so far

    // False when the walk is to stop. `path` is the directory's DOS path, `longPath` its host
    // names below the walk's top.
    bool walkDirectory(WalkedDirectory& directory, const std::string& path,
                       const std::string& longPath, int depth) {
        if (std::optional<HostIdentity> identity = directory.identity())
            if (!entered.insert(*identity).second) return true;
        std::vector<DirectoryEntry> entries = directory.list(options);
        WalkEvent event;  // one for every entry, so its texts keep their room
        event.depth = depth;
        for (DirectoryEntry& entry : entries) {
            if (isDotName(entry.name)) continue;
            setJoined(event.path, path, entry.name);
            if (longPath.empty()) {
                event.longPath = entry.longName;
            } else {
                setJoined(event.longPath, longPath, entry.longName);
            }
            if (!entry.attributes.directory) {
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
                std::unique_ptr<WalkedDirectory> below = directory.open(event.entry);
                if (!walkDirectory(*below, event.path, event.longPath, depth + 1)) return false;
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
    std::unique_ptr<WalkedDirectory> top = owner.openDirectory(parsed.components);
    // The paths reported are in short names, whatever names the top was typed in.
    parsed.components = owner.directory(parsed.components);
    Walker walker{visit, options, {}};
    walker.options.subdirectories = Subdirectories::Every;
    walker.walkDirectory(*top, parsed.text(), "", 0);
}

}  // namespace quorvex::dos

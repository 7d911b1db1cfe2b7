// DIR: the detail, wide and bare listings, with /S, /P, /A and /O.
#include <algorithm>
#include <ctime>
#include <memory>
#include <set>
#include <utility>

#include "machine/ascii.h"
#include "machine/dos/pattern.h"
#include "machine/dos/process.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/dir_options.h"
#include "machine/interpreter/dir_target.h"
#include "machine/interpreter/internal_commands.h"
#include "machine/interpreter/listing_format.h"
#include "machine/interpreter/pager.h"
#include "machine/interpreter/session.h"
#include "machine/pc/code_page_437.h"

namespace quorvex::interpreter {

namespace {

using Entries = std::vector<dos::DirectoryEntry>;

bool isDotEntry(const dos::DirectoryEntry& entry) {
    return entry.name == "." || entry.name == "..";
}

struct Totals {
    std::uint64_t files = 0;        // files shown
    std::uint64_t bytes = 0;        // their sizes
    std::uint64_t directories = 0;  // directory entries shown
};

struct Selection {
    std::vector<const dos::DirectoryEntry*> entries;  // what is shown, in order
    Totals totals;                                    // what they add up to
};

// Which entries of a directory a listing shows, and what they add up to.
class EntryFilter {
  public:
    EntryFilter(const DirTarget& target, const DirOptions& options)
        : target_(target),
          options_(options),
          dotsMatch_(!target.exactName && dotEntryMatches(target.pattern)),
          // The usual listing of everything needs no pattern test per name.
          everyName_(target.pattern == "*.*") {}

    // Whether the entry is shown; counted in the totals when it is.
    bool take(const dos::DirectoryEntry& entry) {
        bool dot = isDotEntry(entry);
        if (dot && (options_.style == ListingStyle::Bare || !dotsMatch_)) return false;
        dos::Attributes attributes = entry.attributes;
        if (dot) attributes.hidden = attributes.system = false;
        if (!passes(options_.attributes, attributes)) return false;
        if (!dot) {
            bool named = target_.exactName
                             ? entry.name == *target_.exactName
                             : everyName_ || dos::matchesPattern(target_.pattern, entry.name);
            if (!named) return false;
        }
        if (entry.attributes.directory) {
            ++totals.directories;
        } else {
            ++totals.files;
            totals.bytes += entry.size;
        }
        return true;
    }

    Totals totals;

  private:
    const DirTarget& target_;
    const DirOptions& options_;
    bool dotsMatch_;
    bool everyName_;
};

Selection selectEntries(const Entries& all, const DirTarget& target, const DirOptions& options) {
    Selection selection;
    EntryFilter filter(target, options);
    for (const dos::DirectoryEntry& entry : all)
        if (filter.take(entry)) selection.entries.push_back(&entry);
    selection.totals = filter.totals;
    sortEntries(selection.entries, options.order);
    return selection;
}

std::tm localTime(std::time_t time) {
    std::tm result{};
    localtime_r(&time, &result);
    return result;
}

// Writes the listing's lines, pausing after each screenful when /P asks for it.
class ListingWriter {
  public:
    ListingWriter(Session& session, Paging paging)
        : session_(session),
          pausing_(paging == Paging::PauseEachScreen &&
                   session.output->destination() == Destination::Screen),
          pages_(session.process.video().rows(), session.process.video().columns()) {}

    // `lines` is one or more lines, each ended by CR LF.
    void write(std::string_view lines) {
        if (!pausing_) {
            session_.output->write(lines);
            return;
        }
        while (!lines.empty()) {
            std::size_t end = lines.find('\n');
            end = end == std::string_view::npos ? lines.size() : end + 1;
            std::string_view line = lines.substr(0, end);
            std::size_t length = line.size();
            while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
            if (pages_.pauseBefore(length)) pauseForKey(session_);
            session_.output->write(line);
            lines.remove_prefix(end);
        }
    }

  private:
    Session& session_;
    bool pausing_;       // /P on the screen
    PageCounter pages_;  // rows written on this screenful
};

struct Listing {
    Session& session;
    dos::Dos& dos;
    const DirOptions& options;
    const DirTarget& target;
    ListingWriter writer;
    std::uint64_t freeBytes = 0;  // of the listed drive
    Totals grandTotals;           // over every directory shown
    int sections = 0;             // directories shown so far
};

void writeVolumeHeader(Listing& listing) {
    if (listing.options.style == ListingStyle::Bare) return;
    int drive = listing.target.drive;
    listing.writer.write("\r\n" + volumeLines(static_cast<char>('A' + drive),
                                              listing.dos.volumeLabel(drive),
                                              listing.dos.volumeSerial(drive)));
}

// Writes the names of one directory's listing, one entry at a time, in the listing's style.
class NameWriter {
  public:
    NameWriter(Listing& listing, std::string_view displayPath)
        : listing_(listing), displayPath_(displayPath) {}

    void write(const dos::DirectoryEntry& shown) {
        dos::DirectoryEntry lowered;
        if (listing_.options.lowerCase) {
            lowered = shown;
            lowered.name = lowerCase(shown.name);
            lowered.longName = lowerCase(shown.longName);
        }
        const dos::DirectoryEntry& entry = listing_.options.lowerCase ? lowered : shown;
        switch (listing_.options.style) {
            case ListingStyle::Wide:
                if (rows_.add(wideName(entry))) listing_.writer.write(rows_.takeRow());
                return;
            case ListingStyle::Detail:
                listing_.writer.write(detailLine(entry, localTime(entry.modified)));
                return;
            case ListingStyle::Bare: {
                bool withPath = listing_.options.recursion == Recursion::Subdirectories;
                std::string name = pc::codePage437Text(entry.longName);
                std::string line = withPath ? joinPath(displayPath_, name) : name;
                if (listing_.options.lowerCase) line = lowerCase(line);
                listing_.writer.write(line + "\r\n");
                return;
            }
        }
    }
    // The wide listing's last row.
    void finish() {
        if (listing_.options.style == ListingStyle::Wide) listing_.writer.write(rows_.takeRow());
    }

  private:
    Listing& listing_;
    std::string_view displayPath_;
    WideRows rows_;
};

void writeNames(Listing& listing, const Selection& selection, std::string_view displayPath) {
    NameWriter names(listing, displayPath);
    for (const auto* entry : selection.entries) names.write(*entry);
    names.finish();
}

void writeSummary(Listing& listing, const Totals& totals, Recursion recursion) {
    if (listing.options.style == ListingStyle::Wide) {
        listing.writer.write(wideSummary(totals.files, totals.bytes, listing.freeBytes));
        return;
    }
    listing.writer.write(filesSummary(totals.files, totals.bytes));
    if (recursion == Recursion::ThisDirectory)
        listing.writer.write(directoriesSummary(totals.directories, listing.freeBytes));
}

void writeSection(Listing& listing, const Selection& selection, std::string_view directory,
                  std::string_view displayPath) {
    bool bare = listing.options.style == ListingStyle::Bare;
    if (!bare) {
        listing.writer.write((listing.sections > 0 ? "\r\n" : "") + directoryLine(directory) +
                             "\r\n");
    }
    writeNames(listing, selection, displayPath);
    if (!bare && listing.options.recursion == Recursion::Subdirectories)
        writeSummary(listing, selection.totals, Recursion::Subdirectories);
    ++listing.sections;
    listing.grandTotals.files += selection.totals.files;
    listing.grandTotals.bytes += selection.totals.bytes;
    listing.grandTotals.directories += selection.totals.directories;
}

// Whether /O orders by more than names: by sizes or dates, which the host's status gives.
bool ordersByStatus(const std::vector<SortKey>& order) {
    return std::any_of(order.begin(), order.end(), [](const SortKey& key) {
        return key.field == SortKey::Field::Size || key.field == SortKey::Field::Date;
    });
}

// What DOS is asked to look at on the host: only the names that can be shown, and the kept
// attributes only when /A asks about attributes (one more host call for every entry). A bare
// listing shows names alone: unless it is ordered by size or date, the type each name has in
// its directory tells all it needs.
dos::ListOptions hostQuestion(const Listing& listing, std::string pattern) {
    dos::ListOptions question;
    question.pattern = std::move(pattern);
    bool visible = listing.options.attributes.rule == AttributeFilter::Rule::Visible;
    question.detail = visible ? dos::AttributeDetail::Host : dos::AttributeDetail::Kept;
    if (visible && listing.options.style == ListingStyle::Bare &&
        !ordersByStatus(listing.options.order))
        question.detail = dos::AttributeDetail::Name;
    return question;
}

void listOneDirectory(Listing& listing) {
    const DirTarget& target = listing.target;
    dos::ListOptions question = hostQuestion(listing, target.exactName.value_or(target.pattern));
    bool bare = listing.options.style == ListingStyle::Bare;
    auto writeHead = [&] {
        listing.freeBytes = listing.dos.diskSpace(listing.target.drive).freeBytes;
        writeVolumeHeader(listing);
        if (!bare) listing.writer.write(directoryLine(listing.target.directory) + "\r\n");
    };
    Totals totals;
    if (listing.options.order.empty()) {
        // In the directory's own order each entry is written as it is found, so a directory
        // of any size is listed without its entries being held. The head comes once the
        // directory is found to be there, as with the entries read first.
        EntryFilter filter(target, listing.options);
        NameWriter names(listing, target.directory);
        bool started = false;
        listing.dos.forEachEntry(target.directory, question, [&](dos::DirectoryEntry& entry) {
            if (!started) writeHead();
            started = true;
            if (filter.take(entry)) names.write(entry);
            return true;
        });
        if (!started) writeHead();
        if (filter.totals.files + filter.totals.directories == 0) {
            listing.writer.write("File not found\r\n");
            return;
        }
        names.finish();
        totals = filter.totals;
    } else {
        Entries entries = listing.dos.listDirectory(target.directory, question);
        Selection selection = selectEntries(entries, listing.target, listing.options);
        writeHead();
        if (selection.entries.empty()) {
            listing.writer.write("File not found\r\n");
            return;
        }
        writeNames(listing, selection, listing.target.directory);
        totals = selection.totals;
    }
    if (!bare) writeSummary(listing, totals, Recursion::ThisDirectory);
}

using VisitedDirectories = std::set<dos::HostIdentity>;

// False when the directory was listed already (a link back up the tree, or two links to one
// directory); a directory whose identity cannot be told (the system drive) is listed.
bool firstVisit(dos::WalkedDirectory& directory, VisitedDirectories& visited) {
    std::optional<dos::HostIdentity> identity = directory.identity();
    return !identity || visited.insert(*identity).second;
}

struct PendingDirectory {
    std::shared_ptr<dos::WalkedDirectory> parent;  // opened through it; none for the top
    dos::DirectoryEntry entry;                     // its entry in the parent's listing
    std::string path;                              // DOS path, short names
    std::string displayPath;  // the same with the host's long names, for /B, in the code page
};

void listTree(Listing& listing) {
    VisitedDirectories visited;
    // The names shown, and every directory: those below are walked whatever the pattern. Those
    // that are not shown need no more than their names, unless they are ordered by date.
    dos::ListOptions question =
        hostQuestion(listing, listing.target.exactName ? "*.*" : listing.target.pattern);
    question.subdirectories = ordersByStatus(listing.options.order)
                                  ? dos::Subdirectories::Every
                                  : dos::Subdirectories::EveryToEnter;
    std::vector<PendingDirectory> pending;
    pending.push_back({nullptr, {}, listing.target.directory, listing.target.directory});
    bool top = true;
    while (!pending.empty()) {
        // A walk that finds little to show is still stopped by Ctrl+C.
        listing.session.process.keepAlive();
        PendingDirectory next = std::move(pending.back());
        pending.pop_back();
        std::shared_ptr<dos::WalkedDirectory> directory;
        Entries entries;
        try {
            directory =
                next.parent ? next.parent->open(next.entry) : listing.dos.openDirectory(next.path);
            next.parent.reset();  // the last directory opened through it lets it go
            if (!firstVisit(*directory, visited)) continue;
            entries = directory->list(question);
        } catch (const Failure&) {
            if (top) throw;
            continue;  // an unreadable directory below the top is passed over
        }
        if (top) {
            listing.freeBytes = listing.dos.diskSpace(listing.target.drive).freeBytes;
            writeVolumeHeader(listing);
            top = false;
        }
        Selection selection = selectEntries(entries, listing.target, listing.options);
        if (!selection.entries.empty())
            writeSection(listing, selection, next.path, next.displayPath);

        std::vector<const dos::DirectoryEntry*> children;
        for (const dos::DirectoryEntry& entry : entries)
            if (entry.attributes.directory && !isDotEntry(entry)) children.push_back(&entry);
        sortEntries(children, listing.options.order);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back(
                {directory, **child, joinPath(next.path, (*child)->name),
                 joinPath(next.displayPath, pc::codePage437Text((*child)->longName))});
        }
    }
    if (listing.sections == 0) {
        listing.writer.write(listing.options.style == ListingStyle::Bare
                                 ? "File not found\r\n"
                                 : "\r\nFile not found\r\n");
        return;
    }
    if (listing.options.style == ListingStyle::Bare) return;
    listing.writer.write("\r\nTotal files listed:\r\n");
    if (listing.options.style == ListingStyle::Wide) {
        listing.writer.write(
            wideSummary(listing.grandTotals.files, listing.grandTotals.bytes, listing.freeBytes));
        return;
    }
    listing.writer.write(filesSummary(listing.grandTotals.files, listing.grandTotals.bytes));
    listing.writer.write(directoriesSummary(listing.grandTotals.directories, listing.freeBytes));
}

}  // namespace

void runDir(Session& session, std::string_view arguments) {
    DirParse parse = parseDirArguments(splitArguments(arguments));
    if (!parse.error.empty()) {
        complain(session, parse.error);
        return;
    }
    dos::Dos& dos = session.process.dos();
    session.failureDrive = driveNamedIn(parse.options.target, dos.currentDrive());
    if (!dos.driveExists(session.failureDrive)) {
        complain(session, "Invalid drive specification");
        return;
    }
    DirTarget target = resolveDirTarget(dos, parse.options.target);
    session.failureDrive = target.drive;
    Listing listing{
        session,  dos, parse.options, target, ListingWriter(session, parse.options.paging), 0,
        Totals{}, 0};
    if (parse.options.recursion == Recursion::Subdirectories) {
        listTree(listing);
    } else {
        listOneDirectory(listing);
    }
}

}  // namespace quorvex::interpreter

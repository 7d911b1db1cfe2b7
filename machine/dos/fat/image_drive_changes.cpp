// An image drive's changes of names: entries made, renamed and deleted, directories made and
// removed, attributes and times set. Each writes the directory first where it takes a name
// away and last where it gives one, so a change cut short never names clusters wrongly.
#include <algorithm>
#include <ctime>

#include "machine/dos/directory_full.h"
#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/image_drive.h"
#include "machine/dos/new_name.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

using enum FailureCode;

// Whole names are compared from the front, so {A, B, C} lies below {A, B} but {AB} does not lie
// below {A}. An empty `outer`, the root, holds every path. The size test comes first because
// std::equal would otherwise read past a shorter `inner`.
bool isBelowOrAt(const Components& inner, const Components& outer) {
    return inner.size() >= outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

// Read-only files count as ordinary here; deleteFiles looks at that bit itself, to refuse rather
// than skip them.
bool isOrdinaryFile(const ShortEntry& entry) {
    return !(entry.attributes &
             (dos_bits::Directory | dos_bits::Hidden | dos_bits::System | dos_bits::VolumeLabel));
}

// The name is left to the caller: addEntry fills it in for a real entry, makeDirectory for the two
// dot entries. The clock is read once, so the created and modified stamps agree.
ShortEntry stampedEntry(std::uint8_t attributes, std::uint32_t firstCluster) {
    ShortEntry entry;
    entry.attributes = attributes;
    entry.firstCluster = firstCluster;
    DosStamp stamp = dosOfTime(std::time(nullptr));
    entry.modifiedDate = entry.createdDate = entry.accessDate = stamp.date;
    entry.modifiedTime = entry.createdTime = stamp.time;
    return entry;
}

// Pads with spaces, as FAT stores short names. The dot names are built here because they are not
// names a user may choose, and so do not go through entryNames.
RawName dotName(std::string_view dots) {
    RawName name;
    name.fill(' ');
    std::copy(dots.begin(), dots.end(), name.begin());
    return name;
}

}  // namespace

// What one removeTree call shares through its recursion. `stop` is set where the failure happens,
// and the callers above it only pass false upwards, so it names the innermost path.
struct ImageDrive::TreeRemoval {
    const std::function<void()>& onEach;
    std::optional<RemovalStop> stop;
    // Used as a stack: emptyDirectory pushes a cluster before it looks inside and pops it once the
    // directory is empty. After a failure it is not popped, since the whole removal ends there.
    std::vector<std::uint32_t> entered;  // the directories on the way and being emptied, root first
};

// --- Slots

void ImageDrive::writeEntry(std::uint32_t directory, std::size_t slot, const ShortEntry& entry) {
    // `slot` is the short entry's own slot, not the first of its long-name slots. A listing the
    // caller already holds keeps the old bytes; writeListingSlots is the one that updates it.
    volume_->writeSlots(directory, slot, encodeEntry(entry));
}

void ImageDrive::writeListingSlots(DirectoryListing& listing, std::size_t first,
                                   const std::string& bytes, bool mayWait) {
    if (mayWait) {
        volume_->writeSlotsLater(listing.cluster, first, bytes);
    } else {
        volume_->writeSlots(listing.cluster, first, bytes);
    }
    // The listing changes only after the write went through, so a write that throws leaves it as
    // it was. With 32-byte slots, two slots written at `first` 3 replace bytes 96 to 159, and the
    // same two are read again.
    listing.slots.replace(first * EntryBytes, bytes.size(), bytes);
    rereadListing(listing, first, bytes.size() / EntryBytes);
    volume_->keepListing(listing);
}

std::size_t ImageDrive::makeRoom(DirectoryListing& listing, std::size_t count) {
    for (;;) {
        // Each round finds a run or adds one cluster, so a long name may need several: with
        // 512-byte clusters of 16 slots, a name of 21 slots in a full directory takes two rounds.
        if (std::optional<std::size_t> run = listing.freeRun(count)) return *run;
        // A fixed root has the room its sectors give; any other directory grows by a cluster.
        FatVolume& mounted = *volume_;
        if (listing.cluster == RootDirectory && mounted.rootIsFixed()) throw DirectoryFull(true);
        FatTable& fat = mounted.fat();
        std::uint32_t unit = mounted.geometry().clusterBytes();
        // The limit is tested for the whole cluster about to be added, before anything is
        // allocated.
        if (listing.slotCount() + unit / EntryBytes > MostDirectorySlots)
            throw DirectoryFull(false);
        // Unnamed pending files opened after the one being named give up a cluster if none is
        // free. There may be none to take from, so the search below can still come back empty.
        takeFromLaterPending(1, naming_);
        std::optional<std::uint32_t> cluster = fat.findFree();
        if (!cluster) throw Failure(DeviceFault);
        // Read before the FAT changes, so that its last element is the old end of the directory,
        // which the new cluster is linked to and which the undo below needs.
        std::vector<std::uint32_t> chain = mounted.directoryChain(listing.cluster);
        // Zeroed before it is linked: a zero first byte marks the end of a FAT directory, while
        // old file content in the cluster would be read as entries.
        mounted.image().write(mounted.clusterOffset(*cluster), std::string(unit, '\0'));
        fat.set(*cluster, EndOfChain);
        fat.set(chain.back(), *cluster);
        try {
            mounted.commitFat();
        } catch (...) {
            // Puts the old end of the chain back and frees the cluster in the FAT held here, so
            // that a later commit does not carry a link whose own commit failed.
            fat.set(chain.back(), EndOfChain);
            fat.set(*cluster, FreeCluster);
            throw;
        }
        // Matches the zeroed cluster on the disk, so the next round searches the longer directory
        // without reading it again.
        listing.slots.append(unit, '\0');
    }
}

std::size_t ImageDrive::addEntry(DirectoryListing& listing, const EntryNames& names,
                                 ShortEntry& entry, bool mayWait) {
    // May grow the directory, and throws before `entry` or any slot is touched when there is no
    // room.
    std::size_t first = makeRoom(listing, names.slotCount());
    entry.name = names.shortName;
    entry.caseBits = names.caseBits;
    std::string bytes;
    for (const std::string& slot : names.longSlots) bytes += slot;
    bytes += encodeEntry(entry);
    writeListingSlots(listing, first, bytes, mayWait);
    // The long-name slots come first: with two of them starting at slot 5, the short entry is in
    // slot 7.
    return first + names.longSlots.size();
}

void ImageDrive::eraseSlots(DirectoryListing& listing, const FoundEntry& found) {
    // Both ends are included: `firstSlot` 4 and `slot` 6 give three slots. Only the first byte of
    // each changes and the clusters are left to the caller. Pass a copy of the entry, not a
    // reference into `listing.entries`, which is reread here.
    std::string bytes = listing.slots.substr(found.firstSlot * EntryBytes,
                                             (found.slot - found.firstSlot + 1) * EntryBytes);
    for (std::size_t at = 0; at < bytes.size(); at += EntryBytes)
        bytes[at] = static_cast<char>(DeletedMarker);
    writeListingSlots(listing, found.firstSlot, bytes);
}

void ImageDrive::freeChain(std::uint32_t first) {
    FatTable& fat = volume_->fat();
    // As far as the chain is sound: the rest is damage for CHKDSK.
    for (std::uint32_t cluster : followChain(fat, first).clusters) fat.set(cluster, FreeCluster);
}

void ImageDrive::releaseClusters(std::uint32_t directory, const FoundEntry& found) {
    // Open files are known by directory and slot, so this must be asked while `found.slot` still
    // stands for the deleted file and not for one that took its place.
    if (std::shared_ptr<OpenEntry> held = findOpen(directory, found.slot)) {
        held->removed = true;  // its handles read on until the last one closes
        return;
    }
    freeChain(found.entry.firstCluster);
}

void ImageDrive::writeDeferred() const {
    // Without a mounted volume nothing can be waiting.
    if (volume_) volume_->writeDeferred();
}

// Every change that succeeds ends here. The sync comes last so that it covers the slots, the FAT
// and the open files' entries written before it.
void ImageDrive::finishChange() {
    volume_->writeDeferred();
    volume_->commitFat();
    // A file opened under an earlier mount is passed over: its slot and clusters belong to a
    // volume that is no longer the mounted one.
    for (const std::weak_ptr<OpenEntry>& open : open_)
        if (std::shared_ptr<OpenEntry> held = open.lock(); held && held->mount == mount_)
            commit(*held);
    volume_->image().sync();
}

void ImageDrive::finishAfterFailure() {
    // Called from inside catch blocks. Because a second Failure is caught and ended here, the
    // caller's `throw;` still passes on the first one.
    try {
        finishChange();
    } catch (const Failure&) {
        // The first failure is the one reported.
    }
}

// Takes the path in short names, as Located::shortNames holds it. With the current directory {A,
// B}, both {A} and {A, B} give true and {A, B, C} gives false.
bool ImageDrive::isBelowOrAtCurrent(const Components& shortNames) const {
    return isBelowOrAt(currentDirectory, shortNames);
}

// --- Directories

void ImageDrive::makeDirectory(const Components& path) {
    Operation operation(*this, Access::Write);
    if (path.empty()) throw Failure(PathFileAccessError);
    FatVolume& mounted = volume();
    Components parentPath(path.begin(), path.end() - 1);
    std::uint32_t parent = directoryCluster(parentPath);
    DirectoryListing here = listing(parent);
    const std::string& name = path.back();
    // Asked before the name is judged, so a name already there is an access error, while one that
    // cannot be made is reported as a missing path.
    if (here.nameInUse(name)) throw Failure(PathFileAccessError);
    if (!isValidNewName(name) || hasWildcards(name)) throw Failure(PathNotFound);
    mounted.refuseUnlessWritable();
    EntryNames names;
    try {
        names = entryNames(name, here);
    } catch (const Failure&) {
        throw Failure(PathNotFound);
    }
    FatTable& fat = mounted.fat();
    // findFree only looks. Until the FAT is set below the cluster still counts as free, so a
    // failed write of its content leaves nothing to undo.
    std::optional<std::uint32_t> cluster = fat.findFree();
    if (!cluster) throw Failure(PathFileAccessError);
    // The new directory's cluster, with its "." and "..", before any entry leads to it.
    ShortEntry self = stampedEntry(dos_bits::Directory, *cluster);
    ShortEntry dot = self, dotDot = self;
    dot.name = dotName(".");
    dotDot.name = dotName("..");
    dotDot.firstCluster = parent;
    std::string content = encodeEntry(dot) + encodeEntry(dotDot);
    // The zero bytes after the two entries mark the rest as unused: in a 2048-byte cluster, 64
    // bytes of entries and 1984 of zeros.
    content.resize(mounted.geometry().clusterBytes(), '\0');
    mounted.image().write(mounted.clusterOffset(*cluster), content);
    // Must come before addEntry, which may have to grow the parent directory and would otherwise
    // find this same cluster free.
    fat.set(*cluster, EndOfChain);
    try {
        mounted.commitFat();
        addEntry(here, names, self);
    } catch (...) {
        // Whether the commit or the entry failed, no entry leads to the new directory, so its
        // cluster is given back.
        fat.set(*cluster, FreeCluster);
        try {
            mounted.commitFat();
        } catch (const Failure&) {
            // A lost cluster at worst.
        }
        throw;
    }
    finishChange();
}

void ImageDrive::removeDirectory(const Components& path) {
    Operation operation(*this, Access::Write);
    if (path.empty()) throw Failure(PathFileAccessError);
    FatVolume& mounted = volume();
    Located located = locateExisting(path, PathNotFound);
    // There is an entry to read because the path is not empty; only the root is located without
    // one.
    const ShortEntry& entry = located.entry->entry;
    if (!entry.isDirectory()) throw Failure(PathNotFound);
    // DOS keeps the current directory, and every directory above it, in place.
    if (isBelowOrAtCurrent(located.shortNames) || (entry.attributes & dos_bits::ReadOnly))
        throw Failure(PathFileAccessError);
    // Such an entry would have the root listed, and its chain freed, in place of the directory's
    // own. It is treated as damage.
    if (entry.firstCluster == RootDirectory) throw Failure(DiskMediaError);
    DirectoryListing inside = listing(entry.firstCluster);
    for (const FoundEntry& found : inside.entries)
        if (!isDotName(found.name)) throw Failure(PathFileAccessError);
    mounted.refuseUnlessWritable();
    DirectoryListing here = listing(located.directory);
    // The entry goes before its clusters are freed, so that no entry is left naming clusters
    // another file could be given.
    eraseSlots(here, *located.entry);
    freeChain(entry.firstCluster);
    finishChange();
}

// --- Files

void ImageDrive::deleteFiles(const Components& directoryPath, std::string_view pattern) {
    Operation operation(*this, Access::Write);
    FatVolume& mounted = volume();
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = listing(directory);
    // Copies, not pointers: each eraseSlots below rereads part of `here`, which also keeps that
    // one listing current for the next match.
    std::vector<FoundEntry> matches;
    if (hasWildcards(pattern)) {
        for (const FoundEntry& found : here.entries)
            if (!isDotName(found.name) && isOrdinaryFile(found.entry) &&
                matchesPattern(pattern, found.name))
                matches.push_back(found);
    } else if (const FoundEntry* found = here.find(pattern);
               found && isOrdinaryFile(found->entry)) {
        matches.push_back(*found);
    }
    if (matches.empty()) throw Failure(FileNotFound);
    // Refuse before touching anything, so a refusal never leaves half the files deleted.
    for (const FoundEntry& match : matches)
        if (match.entry.attributes & dos_bits::ReadOnly) throw Failure(PathFileAccessError);
    mounted.refuseUnlessWritable();
    try {
        for (const FoundEntry& match : matches) {
            eraseSlots(here, match);
            releaseClusters(directory, match);
        }
    } catch (...) {
        // Some files may be gone by now. The clusters they gave back still have to reach the FAT
        // on the disk.
        finishAfterFailure();
        throw;
    }
    finishChange();
}

std::vector<std::uint32_t> ImageDrive::pathClusters(const Components& path) const {
    // For {A, B, C} this gives the root, A and A\B. The last name is left out because
    // emptyDirectory adds it when it enters it; an empty path gives the root alone.
    std::vector<std::uint32_t> clusters{RootDirectory};
    for (std::size_t length = 1; length < path.size(); ++length)
        clusters.push_back(directoryCluster(Components(path.begin(), path.begin() + length)));
    return clusters;
}

bool ImageDrive::emptyDirectory(std::uint32_t cluster, const std::string& shown,
                                TreeRemoval& removal) {
    // A subdirectory's entry that names the root's cluster would have the whole drive emptied, so
    // it stops the removal as damage. removeTree empties the real root by its own loop.
    if (cluster == RootDirectory) {
        removal.stop = RemovalStop{shown, DiskMediaError};
        return false;
    }
    removal.entered.push_back(cluster);
    try {
        DirectoryListing inside = listing(cluster);
        // Walks the listing as it was on entry. removeEntryTree reads the directory anew each
        // time, so the deletions do not disturb this loop.
        for (const FoundEntry& found : inside.entries) {
            if (isDotName(found.name)) continue;
            if (!removeEntryTree(cluster, found, shown + "\\" + found.shownLongName(), removal))
                return false;
        }
    } catch (const Failure& failure) {
        // Failures inside removeEntryTree's own steps are already recorded there; what arrives
        // here is mostly a directory that could not be listed, reported under its own path.
        removal.stop = RemovalStop{shown, failure.code()};
        return false;
    }
    removal.entered.pop_back();
    return true;
}

bool ImageDrive::removeEntryTree(std::uint32_t directory, const FoundEntry& found,
                                 const std::string& shown, TreeRemoval& removal) {
    // A damaged entry that leads back to a directory on the path names clusters that are
    // that directory's: it is unlinked, never entered, and its clusters stay.
    bool loop =
        found.entry.isDirectory() && std::find(removal.entered.begin(), removal.entered.end(),
                                               found.entry.firstCluster) != removal.entered.end();
    // Contents go before the entry that leads to them, so a removal that stops half way leaves the
    // rest still reachable.
    if (found.entry.isDirectory() && !loop &&
        !emptyDirectory(found.entry.firstCluster, shown, removal))
        return false;
    try {
        // `found` comes from an earlier listing, so the entry is looked up again by its slot and
        // the slots are erased as they stand now.
        DirectoryListing here = listing(directory);
        auto now = std::find_if(here.entries.begin(), here.entries.end(),
                                [&](const FoundEntry& e) { return e.slot == found.slot; });
        if (now == here.entries.end()) return true;  // gone meanwhile
        FoundEntry going = *now;
        eraseSlots(here, going);
        if (!loop) releaseClusters(directory, going);
    } catch (const Failure& failure) {
        removal.stop = RemovalStop{shown, failure.code()};
        return false;
    }
    // Reached only once the entry is deleted. An exception other than Failure thrown by the
    // caller's function passes up to removeTree, which writes out what was done before passing it
    // on.
    removal.onEach();
    return true;
}

std::optional<RemovalStop> ImageDrive::removeTree(const Components& path, TreeTop top,
                                                  const std::string& shownPath,
                                                  const std::function<void()>& onEach) {
    Operation operation(*this, Access::Write);
    FatVolume& mounted = volume();
    if (path.empty() && top == TreeTop::Removed) throw Failure(PathFileAccessError);
    Located target = path.empty() ? Located{} : locateExisting(path, PathNotFound);
    std::string shown = shownPath;
    if (!shown.empty() && shown.back() == '\\') shown.pop_back();
    bool directory = !target.entry || target.entry->entry.isDirectory();
    // Emptying {A} while the current directory is {A} is allowed, as A itself stays. With {A, B}
    // current it is refused, and removing A is refused in both cases.
    bool currentGoes = isBelowOrAtCurrent(target.shortNames) &&
                       (top == TreeTop::Removed || currentDirectory.size() > path.size());
    if (directory && currentGoes) throw Failure(PathFileAccessError);
    mounted.refuseUnlessWritable();
    TreeRemoval removal{onEach, std::nullopt, pathClusters(path)};
    try {
        if (!target.entry) {
            DirectoryListing root = listing(RootDirectory);
            for (const FoundEntry& found : root.entries)
                if (!removeEntryTree(RootDirectory, found, shown + "\\" + found.shownLongName(),
                                     removal))
                    break;
        } else if (!directory || top == TreeTop::Removed) {
            removeEntryTree(target.directory, *target.entry, shown, removal);
        } else {
            emptyDirectory(target.entry->entry.firstCluster, shown, removal);
        }
    } catch (...) {
        finishAfterFailure();
        throw;
    }
    finishChange();
    // A stop is returned, not thrown, after the entries already removed were written out; nothing
    // is returned when the removal ran to its end.
    return removal.stop;
}

// --- Names

void ImageDrive::renameInPlace(DirectoryListing& here, const FoundEntry& old,
                               const EntryNames& names, const ShortEntry& entry) {
    // The new slots end where the old ones did; what is left over before them is deleted.
    std::size_t oldCount = old.slot - old.firstSlot + 1;
    std::string bytes;
    for (std::size_t spare = names.slotCount(); spare < oldCount; ++spare) {
        std::string slot =
            here.slots.substr((old.firstSlot + bytes.size() / EntryBytes) * EntryBytes, EntryBytes);
        slot[0] = static_cast<char>(DeletedMarker);
        bytes += slot;
    }
    for (const std::string& slot : names.longSlots) bytes += slot;
    bytes += encodeEntry(entry);
    writeListingSlots(here, old.firstSlot, bytes);
}

void ImageDrive::rename(const Components& from, Components to, ExistingName existing) {
    Operation operation(*this, Access::Write);
    if (from.empty() || to.empty()) throw Failure(IllegalFunctionCall);
    FatVolume& mounted = volume();
    std::optional<Located> old = locate(from);
    if (!old) throw Failure(FileNotFound);
    std::string newName = to.back();
    to.pop_back();
    Components newDirectoryNames;
    std::uint32_t newDirectory = directoryCluster(to, &newDirectoryNames);
    if (!isValidNewName(newName) || hasWildcards(newName)) throw Failure(BadFileName);
    const FoundEntry& source = *old->entry;
    bool isDirectory = source.entry.isDirectory();
    DirectoryListing target = listing(newDirectory);
    const FoundEntry* there = target.find(newName);
    // The new name may find the source itself, by its long or its short name or in other letter
    // case. That is not a clash.
    bool itself = there && newDirectory == old->directory && there->slot == source.slot;
    if (there && !itself) {
        if (existing == ExistingName::Refuse || isDirectory || there->entry.isDirectory())
            throw Failure(FileAlreadyExists);
    }
    // A directory never goes inside itself.
    if (isDirectory && isBelowOrAt(newDirectoryNames, old->shortNames))
        throw Failure(IllegalFunctionCall);
    if (itself && (newName == source.name || newName == source.longName)) return;
    mounted.refuseUnlessWritable();
    // Looked up before any slot changes, because the old directory and slot are what identify the
    // open file.
    std::shared_ptr<OpenEntry> held = findOpen(old->directory, source.slot);

    if (there && !itself) {
        // The source's entry goes first: its clusters are then named by no entry until the
        // target's entry names them, so a failure loses no file, at worst clusters.
        FoundEntry replaced = *there;
        DirectoryListing here = listing(old->directory);
        eraseSlots(here, source);
        ShortEntry entry = source.entry;
        // The target keeps its names and its long-name slots are not rewritten. Those slots carry
        // a checksum of the short name, so the entry must keep that short name too.
        entry.name = replaced.entry.name;
        entry.caseBits = replaced.entry.caseBits;
        writeEntry(newDirectory, replaced.slot, entry);
        // Must come before `held` is moved to this slot: findOpen would otherwise take the
        // source's open file for the replaced one and mark it removed.
        releaseClusters(newDirectory, replaced);
        if (held) {
            held->directory = newDirectory;
            held->slot = replaced.slot;
        }
        finishChange();
        return;
    }

    DirectoryListing others = target;
    // The source's own names must not count as taken, or a change of letter case would clash with
    // itself. Only this copy is thinned out; `target` stays whole for renameInPlace.
    if (itself || newDirectory == old->directory)
        std::erase_if(others.entries, [&](const FoundEntry& e) { return e.slot == source.slot; });
    EntryNames names = entryNames(newName, others);
    ShortEntry entry = source.entry;
    entry.name = names.shortName;
    entry.caseBits = names.caseBits;
    std::size_t newSlot = 0;
    // A source in slots 4 to 6 can take a new name of up to three slots where it is. A longer
    // name, or another directory, needs slots of its own.
    if (newDirectory == old->directory && names.slotCount() <= source.slot - source.firstSlot + 1) {
        renameInPlace(target, source, names, entry);
        newSlot = source.slot;
    } else {
        DirectoryListing here = listing(old->directory);
        std::string before = here.slots.substr(source.firstSlot * EntryBytes,
                                               (source.slot - source.firstSlot + 1) * EntryBytes);
        // The old name goes first: two entries never share the clusters, even for a moment.
        eraseSlots(here, source);
        try {
            // Read only after the old name was erased, so that within one directory the slots just
            // given up can be used again.
            DirectoryListing into = listing(newDirectory);
            newSlot = addEntry(into, names, entry);
        } catch (...) {
            try {
                writeListingSlots(here, source.firstSlot, before);
            } catch (const Failure&) {
                // Lost clusters at worst, which CHKDSK finds.
            }
            throw;
        }
    }
    if (isDirectory && newDirectory != old->directory) {
        // Its ".." leads to its new parent.
        DirectoryListing inside = listing(source.entry.firstCluster);
        for (const FoundEntry& found : inside.entries) {
            // FAT keeps ".." in a directory's second slot. An entry of that name anywhere else is
            // left alone.
            if (found.name != ".." || found.slot != 1) continue;
            ShortEntry parent = found.entry;
            parent.firstCluster = newDirectory;
            writeEntry(source.entry.firstCluster, found.slot, parent);
        }
    }
    // The open file has to follow its entry before finishChange commits the open files; with the
    // old directory and slot it would be written over a deleted entry.
    if (held) {
        held->directory = newDirectory;
        held->slot = newSlot;
        held->entry.name = entry.name;
        held->entry.caseBits = entry.caseBits;
    }
    finishChange();
}

// --- Attributes and times

void ImageDrive::setAttributes(const Components& path, const AttributeChange& change) {
    Operation operation(*this, Access::Write);
    FatVolume& mounted = volume();
    Located located = locateExisting(path, FileNotFound);
    if (!located.entry) throw Failure(PathFileAccessError);  // the root has no entry
    ShortEntry entry = located.entry->entry;
    entry.attributes = static_cast<std::uint8_t>(changedBits(entry.attributes, change));
    // Setting what is already set succeeds before the test for a writable volume, and writes
    // nothing.
    if (entry.attributes == located.entry->entry.attributes) return;
    mounted.refuseUnlessWritable();
    writeEntry(located.directory, located.entry->slot, entry);
    // An open file keeps its own copy of the entry, which finishChange commits after this write,
    // so the copy must hold the new attributes as well.
    if (std::shared_ptr<OpenEntry> held = findOpen(located.directory, located.entry->slot))
        held->entry.attributes = entry.attributes;
    finishChange();
}

void ImageDrive::setModified(const Components& path, std::timespec time) {
    Operation operation(*this, Access::Write);
    FatVolume& mounted = volume();
    Located located = locateExisting(path, FileNotFound);
    if (!located.entry) throw Failure(PathFileAccessError);
    mounted.refuseUnlessWritable();
    ShortEntry entry = located.entry->entry;
    // Only whole seconds are taken from `time`; its nanoseconds are dropped.
    DosStamp stamp = dosOfTime(time.tv_sec);
    entry.modifiedDate = stamp.date;
    entry.modifiedTime = stamp.time;
    writeEntry(located.directory, located.entry->slot, entry);
    if (std::shared_ptr<OpenEntry> held = findOpen(located.directory, located.entry->slot)) {
        held->entry.modifiedDate = stamp.date;
        held->entry.modifiedTime = stamp.time;
        held->timeSet = true;
    }
    finishChange();
}

}  // namespace quorvex::dos::fat

/*
 * Checks a FAT volume on a disk image and mends it on request. The constructor does the whole
 * check: it walks the tree from the root, gives each cluster it reaches an owner in owners_, then
 * takes used clusters without an owner as lost. Faults are put down as text, and beside them
 * repairs are queued in entryRepairs_, patches_ and dotRepairs_. repair() plays these queues back
 * in a fixed order, since later steps count on slots and clusters settled by earlier ones. It does
 * not bring faults, usage or lost chains up to date, so new figures need a new FatCheck.
 */
#include "machine/programs/disk/fat_check.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <set>

#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/directory_entry.h"
#include "machine/failure.h"

namespace quorvex::programs {

namespace {

using namespace dos::fat;

// Deeper than any path DOS can name: a directory tree that goes on is damage.
constexpr int MostDepth = 64;

std::string crossLinkLine(std::uint32_t cluster) {
    return "Is cross linked on allocation unit " + std::to_string(cluster);
}

// A short name no DOS call can make: a control character, a character DOS keeps for paths and
// wildcards, a dot inside the name, or a blank first.
bool isForbiddenShortName(const RawName& name) {
    if (name[0] == ' ') return true;
    for (std::size_t index = 0; index < name.size(); ++index) {
        auto character = static_cast<unsigned char>(name[index]);
        // KanjiE5 is what FAT stores for a name that really begins with 0xE5, the byte that marks
        // a deleted entry. It is a control code itself, so the test below would refuse it.
        if (index == 0 && character == KanjiE5) continue;
        if (character < 0x20 || character == 0x7F || std::strchr("*?<>|\"\\/:.", character))
            return true;
    }
    return false;
}

// Fills the raw name with blanks first, because a stored name has a fixed width: ".." becomes two
// dots and blanks to the end.
RawName dotsName(std::string_view dots) {
    RawName name;
    name.fill(' ');
    std::copy(dots.begin(), dots.end(), name.begin());
    return name;
}

}  // namespace

// How /F mends one entry: its entry rewritten (or erased), its chain ended where it is sound
// and its own, what it shared copied to clusters of its own, its clusters past its size freed.
struct FatCheck::EntryRepair {
    std::uint32_t directory = RootDirectory;
    // The run of slots the entry takes: its long name parts from firstSlot on, the short entry
    // itself last, at slot. Erasing marks the whole run, while rewriting touches slot alone.
    std::size_t firstSlot = 0, slot = 0;
    std::optional<ShortEntry> entry;     // none: the entry is erased
    std::vector<std::uint32_t> keep;     // its own clusters, in order
    std::vector<std::uint32_t> copy;     // clusters it shares, to be copied after `keep`
    std::vector<std::uint32_t> dropped;  // its own clusters it has no use for
    bool file = true;                    // a file, whose size follows its clusters
};

// When the mount fails nothing else is set up, and volume_, which the other methods use without
// asking, stays empty.
FatCheck::FatCheck(dos::DiskSectors& disk, char driveLetter) : disk_(disk), letter_(driveLetter) {
    volume_ = FatVolume::mount(disk_, problem_);
    if (!volume_) return;
    const Geometry& geometry = volume_->geometry();
    const std::string& first = volume_->fat().bytes();
    std::uint64_t fatBytes = std::uint64_t{geometry.sectorsPerFat} * geometry.bytesPerSector;
    // The copies lie one after another behind the reserved sectors. With one reserved sector of
    // 512 bytes and 9 sectors to a FAT, copy 1 is read from byte 512 + 4608 = 5120. One difference
    // is enough to end the loop.
    for (std::uint32_t copy = 1; copy < geometry.fatCount && !copiesDiffer_; ++copy) {
        std::string other = disk_.read(
            volume_->sectorOffset(geometry.reservedSectors) + copy * fatBytes, first.size());
        copiesDiffer_ = other != first;
    }
    // Indexed by the cluster number itself, hence one more than the last cluster. It has to be
    // filled before the first claim.
    owners_.assign(std::size_t{volume_->fat().lastCluster()} + 1, NoOwner);
    for (std::uint32_t cluster = FirstCluster; cluster <= volume_->fat().lastCluster(); ++cluster)
        if (volume_->fat().get(cluster) == BadCluster) usage_.badBytes += geometry.clusterBytes();
    // FAT32's root lies in clusters of its own.
    if (!volume_->rootIsFixed())
        claim(followChain(volume_->fat(), geometry.rootCluster).clusters,
              std::string(1, letter_) + ":");
    checkDirectory(RootDirectory, std::string(1, letter_) + ":", 0);
    // Has to come after the walk: a used cluster that nothing has claimed by now counts as lost.
    findLostChains();
}

FatCheck::~FatCheck() = default;

// The root's path is carried as "C:" so that children can be joined to it with a backslash; only
// here, where it is two characters long, does it get its own as "C:\".
void FatCheck::fault(const std::string& path, std::string problem) {
    faults_.push_back({path.size() == 2 ? path + "\\" : path, std::move(problem)});
}

std::size_t FatCheck::lostUnits() const {
    std::size_t units = 0;
    for (const auto& chain : lost_) units += chain.size();
    return units;
}

void FatCheck::checkDirectory(std::uint32_t cluster, const std::string& path, int depth) {
    std::string slots;
    if (cluster == RootDirectory) {
        slots = volume_->readDirectory(RootDirectory);
    } else {
        Chain chain = followChain(volume_->fat(), cluster);
        // A damaged chain can be far longer than a directory may be. Clusters past the greatest
        // number of slots are not read, which also bounds the buffer below.
        std::size_t most = MostDirectorySlots * EntryBytes / volume_->geometry().clusterBytes();
        if (chain.clusters.size() > most) chain.clusters.resize(most);
        slots.resize(chain.clusters.size() * volume_->geometry().clusterBytes());
        volume_->readChain(chain.clusters, 0, slots.data(), slots.size());
    }
    DirectoryListing listing = readListing(cluster, std::move(slots));
    // Names and attributes are mended in memory before an entry is followed. So the paths of later
    // faults show the new name, and an EntryRepair, which rewrites the whole entry, carries the
    // same values as the queued patch.
    std::vector<FoundEntry> entries = entriesToCheck(listing, path);
    // entered_ holds the clusters of the directories from the root down to this one;
    // checkSubdirectory looks there to refuse an entry that leads back up into its own path.
    entered_.push_back(cluster);
    for (const FoundEntry& found : entries)
        checkEntry(cluster, found, path + "\\" + found.name, depth);
    entered_.pop_back();
}

// One of the two dot entries in its place is enough to take the cluster for a directory, since
// checkDots can rebuild the other from it. A cluster that cannot be read in full counts as no
// directory.
bool FatCheck::holdsDots(std::uint32_t cluster) {
    if (!volume_->fat().isCluster(cluster)) return false;
    try {
        std::string dots = volume_->image().read(volume_->clusterOffset(cluster), 2 * EntryBytes,
                                                 dos::DiskSectors::PastEnd::Refuse);
        return shownShortName(decodeEntry(dots).name) == "." ||
               shownShortName(decodeEntry(std::string_view(dots).substr(EntryBytes)).name) == "..";
    } catch (const Failure&) {
        return false;
    }
}

std::vector<FoundEntry> FatCheck::entriesToCheck(const DirectoryListing& listing,
                                                 const std::string& path) {
    std::uint32_t directory = listing.cluster;
    // Marks the slots the listing accounts for, long name parts included. Slots in use but not
    // marked are what addUnlisted looks at.
    std::vector<bool> owned(listing.slotCount());
    auto own = [&](const FoundEntry& found) {
        for (std::size_t slot = found.firstSlot; slot <= found.slot; ++slot) owned[slot] = true;
    };
    std::vector<FoundEntry> entries;
    for (const FoundEntry& found : listing.entries) {
        own(found);
        // A subdirectory's own "." and ".." are checked with its entry.
        if (directory == RootDirectory || found.slot >= 2 || !dos::isDotName(found.name))
            entries.push_back(found);
    }
    // A label that also has the directory bit stays unmarked, so addUnlisted picks it up as an
    // entry and mendEntry settles which of the two bits it loses.
    if (listing.label && !listing.label->entry.isDirectory()) own(*listing.label);
    addUnlisted(listing, owned, path, entries);
    // Holds the names already settled in this directory. Of two entries with the same name the
    // earlier in the list keeps it and the later is renamed.
    std::set<std::string> names;
    for (FoundEntry& found : entries) {
        mendEntry(found, listing, names, path);
        names.insert(found.name);
    }
    return entries;
}

void FatCheck::addUnlisted(const DirectoryListing& listing, const std::vector<bool>& owned,
                           const std::string& path, std::vector<FoundEntry>& entries) {
    std::uint32_t directory = listing.cluster;
    for (std::size_t slot = 0; slot < listing.slotCount(); ++slot) {
        std::string_view bytes(listing.slots.data() + slot * EntryBytes, EntryBytes);
        auto first = static_cast<unsigned char>(bytes[0]);
        if (first == EndMarker) break;
        if (first == DeletedMarker || owned[slot]) continue;
        ShortEntry entry = decodeEntry(bytes);
        // Asked before the label test below, because the attributes of a long name part include
        // the label bit and it would be passed over as a label. The patch has its erase flag set
        // and covers this one slot.
        if (entry.isLongNamePart()) {
            fault(path, "Long name part of no entry, removed.");
            patches_.push_back({directory, slot, slot, std::nullopt, std::nullopt, false, true});
            continue;
        }
        // What the listing passes over: "." or ".." out of their place, a label bit on a file
        // or directory. A label of a subdirectory is left as it is.
        if (entry.isVolumeLabel() && !entry.isDirectory()) continue;
        FoundEntry found;
        found.entry = entry;
        found.name = shownShortName(entry.name);
        found.slot = found.firstSlot = slot;
        entries.push_back(std::move(found));
    }
}

void FatCheck::mendEntry(FoundEntry& found, const DirectoryListing& listing,
                         const std::set<std::string>& names, const std::string& path) {
    SlotPatch patch{listing.cluster, found.firstSlot, found.slot, std::nullopt,
                    std::nullopt,    false,           false};
    ShortEntry& entry = found.entry;
    // A directory bit on what holds no directory, or a label bit beside a directory's.
    using namespace dos::dos_bits;
    if (entry.isDirectory() && (entry.isVolumeLabel() || entry.size != 0)) {
        // A first cluster with dot entries proves a directory, which loses just the label bit;
        // otherwise the entry becomes a file. Attributes 0x18 thus turn into 0x10 or 0x00. A real
        // directory whose only trouble is its size comes through unchanged, and checkSubdirectory
        // queues the patch for the size.
        std::uint8_t bits = holdsDots(entry.firstCluster)
                                ? entry.attributes & ~VolumeLabel
                                : entry.attributes & ~(Directory | VolumeLabel);
        if (bits != entry.attributes) {
            fault(path + "\\" + found.name, "Invalid attributes, corrected.");
            entry.attributes = bits;
            patch.attributes = bits;
        }
    }
    if (isForbiddenShortName(entry.name) || names.count(found.name)) {
        // renamed_ is a member and goes on counting from one directory to the next, so a number
        // handed out here is not given again by this loop. After FILE9999.CHK no more entries are
        // renamed.
        for (; renamed_ < 10000; ++renamed_) {
            char text[16];
            std::snprintf(text, sizeof text, "FILE%04u.CHK", renamed_);
            if (listing.nameInUse(text) || names.count(text)) continue;
            fault(path + "\\" + found.name, std::string("Invalid name, renamed ") + text + ".");
            found.name = text;
            entry.name = *rawShortName(text);
            patch.name = entry.name;
            ++renamed_;
            break;
        }
    }
    if (patch.name || patch.attributes) patches_.push_back(patch);
}

// Returns how many clusters from the start of the chain became the path's own. It stops at the
// first one already owned, because a cluster has one successor and all that follows is shared too.
// If A owns 2, 3, 4 and B runs 5, 3, 4, both get a fault for unit 3 and B's claim returns 1.
std::size_t FatCheck::claim(const std::vector<std::uint32_t>& chain, const std::string& path) {
    if (chain.empty()) return 0;
    auto id = static_cast<std::uint32_t>(ownerPaths_.size());
    ownerPaths_.push_back(path);
    for (std::size_t index = 0; index < chain.size(); ++index) {
        std::uint32_t& owner = owners_[chain[index]];
        if (owner != NoOwner) {
            fault(ownerPaths_[owner], crossLinkLine(chain[index]));
            fault(path, crossLinkLine(chain[index]));
            return index;
        }
        owner = id;
    }
    return chain.size();
}

void FatCheck::checkEntry(std::uint32_t directory, const FoundEntry& found, const std::string& path,
                          int depth) {
    const ShortEntry& entry = found.entry;
    if (entry.isDirectory() && checkSubdirectory(directory, found, path, depth)) return;
    if (entry.isDirectory()) return;
    const FatTable& fat = volume_->fat();
    std::uint32_t unit = volume_->geometry().clusterBytes();
    EntryRepair repair;
    repair.directory = directory;
    repair.firstSlot = found.firstSlot;
    repair.slot = found.slot;
    repair.entry = entry;
    // claim puts down faults of its own, so comparing the count at the end also catches cross
    // links and queues a repair for them.
    std::size_t before = faults_.size();
    // Zero is the proper first cluster of an empty file. Any other number outside the volume
    // leaves nothing to follow, so the entry is emptied and returns before it is counted in the
    // usage.
    if (entry.firstCluster != 0 && !fat.isCluster(entry.firstCluster)) {
        fault(path, "First allocation unit is invalid, entry truncated.");
        repair.entry->firstCluster = 0;
        repair.entry->size = 0;
        entryRepairs_.push_back(std::move(repair));
        return;
    }
    Chain chain = followChain(fat, entry.firstCluster);
    if (chain.end != ChainEnd::EndMark) fault(path, "Has invalid allocation unit, file truncated.");
    // Rounded up to whole clusters, in 64 bits so that a size near 4 GB does not overflow: 5000
    // bytes in units of 2048 need 3.
    std::size_t needed = (std::uint64_t{entry.size} + unit - 1) / unit;
    std::size_t have = chain.clusters.size();
    if (chain.end == ChainEnd::EndMark && have != needed)
        fault(path, "Allocation error, size adjusted.");
    std::size_t own = claim(chain.clusters, path);
    // With 5 clusters in the chain, 3 needed and 4 its own, the first three are kept, the fourth
    // is dropped, and the fifth is left to its other owner. With just 1 its own, one is kept and
    // the next two are copied.
    std::size_t kept = std::min(have, needed);
    repair.keep.assign(chain.clusters.begin(), chain.clusters.begin() + std::min(own, kept));
    if (own < kept) repair.copy.assign(chain.clusters.begin() + own, chain.clusters.begin() + kept);
    if (kept < own)
        repair.dropped.assign(chain.clusters.begin() + kept, chain.clusters.begin() + own);
    // A chain too short for the size sets the size to what it holds: 2 clusters of 2048 give 4096
    // in place of 5000.
    if (have < needed) repair.entry->size = static_cast<std::uint32_t>(have * unit);
    if (faults_.size() > before) entryRepairs_.push_back(std::move(repair));
    bool hidden = entry.attributes & (dos::dos_bits::Hidden | dos::dos_bits::System);
    (hidden ? usage_.hiddenFiles : usage_.userFiles) += 1;
    (hidden ? usage_.hiddenBytes : usage_.userBytes) += std::uint64_t{kept} * unit;
}

bool FatCheck::checkSubdirectory(std::uint32_t directory, const FoundEntry& found,
                                 const std::string& path, int depth) {
    const FatTable& fat = volume_->fat();
    std::uint32_t cluster = found.entry.firstCluster;
    // Erases the entry without claiming or freeing its clusters. Those that no other entry claims
    // turn up later as lost chains, so their contents can still become files.
    auto invalid = [&] {
        fault(path, "Invalid sub-directory entry.");
        EntryRepair erase;
        erase.directory = directory;
        erase.firstSlot = found.firstSlot;
        erase.slot = found.slot;
        erase.file = false;
        entryRepairs_.push_back(std::move(erase));
        return true;
    };
    // A directory that holds itself, or one above it, or lies outside the volume.
    if (!fat.isCluster(cluster) || depth >= MostDepth || owners_[cluster] != NoOwner ||
        std::find(entered_.begin(), entered_.end(), cluster) != entered_.end())
        return invalid();
    Chain chain = followChain(fat, cluster);
    // Looked through before anything is claimed, so a refused directory leaves owners_ untouched.
    // Files may share clusters and get copies; a directory that shares even one is refused.
    for (std::uint32_t each : chain.clusters)
        if (owners_[each] != NoOwner) return invalid();
    if (!checkDots(directory, cluster, path)) return invalid();
    if (found.entry.size != 0) {
        fault(path, "Invalid sub-directory entry size, corrected.");
        patches_.push_back(
            {directory, found.slot, found.slot, std::nullopt, std::nullopt, true, false});
    }
    claim(chain.clusters, path);
    if (chain.end != ChainEnd::EndMark) {
        fault(path, "Has invalid allocation unit, file truncated.");
        // Keeps the whole chain, so repair() only has to put an end mark on its last cluster. file
        // is false because a directory's size does not follow its clusters.
        EntryRepair end;
        end.directory = directory;
        end.firstSlot = found.firstSlot;
        end.slot = found.slot;
        end.entry = found.entry;
        end.keep = chain.clusters;
        end.file = false;
        entryRepairs_.push_back(std::move(end));
    }
    usage_.directories += 1;
    usage_.directoryBytes +=
        std::uint64_t{chain.clusters.size()} * volume_->geometry().clusterBytes();
    // A failure while reading below becomes a fault of this directory, and the rest of the tree is
    // still checked.
    try {
        checkDirectory(cluster, path, depth + 1);
    } catch (const Failure&) {
        fault(path, "Invalid sub-directory entry.");
    }
    return true;
}

bool FatCheck::checkDots(std::uint32_t parent, std::uint32_t cluster, const std::string& path) {
    if (!holdsDots(cluster)) return false;
    std::string dots = volume_->image().read(volume_->clusterOffset(cluster), 2 * EntryBytes);
    const ShortEntry entries[2] = {decodeEntry(dots),
                                   decodeEntry(std::string_view(dots).substr(EntryBytes))};
    const char* const names[2] = {".", ".."};
    // "." leads to the directory itself and ".." to its parent. Below the root that is
    // RootDirectory, also on FAT32, where the root has a cluster number of its own.
    const std::uint32_t leads[2] = {cluster, parent};
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const ShortEntry& entry = entries[slot];
        bool named = shownShortName(entry.name) == names[slot];
        if (named && !entry.isLongNamePart() && entry.isDirectory() &&
            entry.firstCluster == leads[slot])
            continue;
        fault(path, slot == 0 ? "Invalid current directory entry, corrected."
                              : "Invalid parent directory entry, corrected.");
        // Dates and times come from the entry in the slot when it has the right name, otherwise
        // from the other dot entry, which holdsDots has shown to be there.
        DotRepair repair{cluster, slot, named ? entry : entries[1 - slot]};
        repair.entry.name = dotsName(names[slot]);
        repair.entry.attributes = dos::dos_bits::Directory;
        repair.entry.caseBits = 0;
        repair.entry.firstCluster = leads[slot];
        repair.entry.size = 0;
        dotRepairs_.push_back(repair);
    }
    return true;
}

void FatCheck::findLostChains() {
    const FatTable& fat = volume_->fat();
    std::uint32_t last = fat.lastCluster();
    auto isLost = [&](std::uint32_t cluster) {
        std::uint32_t value = fat.get(cluster);
        return value != FreeCluster && value != BadCluster && owners_[cluster] == NoOwner;
    };
    // A lost cluster that no other lost one points to is the head of a chain. With 5 to 6 to 7 and
    // 9 to 7, the heads are 5 and 9; the first chain takes 5, 6, 7 and the second ends after 9, as
    // 7 is taken. Each lost cluster so lands in one chain, and no chain is empty, which repair()
    // and convertLost() rely on for front() and back().
    std::vector<bool> lost(last + 1), pointedTo(last + 1), taken(last + 1);
    for (std::uint32_t cluster = FirstCluster; cluster <= last; ++cluster)
        lost[cluster] = isLost(cluster);
    for (std::uint32_t cluster = FirstCluster; cluster <= last; ++cluster) {
        std::uint32_t next = fat.get(cluster);
        // A cluster pointing to itself must not count as pointed to, so it stays a head and makes
        // a chain of one.
        if (lost[cluster] && fat.isCluster(next) && lost[next] && next != cluster)
            pointedTo[next] = true;
    }
    auto follow = [&](std::uint32_t head) {
        std::vector<std::uint32_t> chain;
        for (std::uint32_t cluster = head;
             fat.isCluster(cluster) && lost[cluster] && !taken[cluster];
             cluster = fat.get(cluster)) {
            taken[cluster] = true;
            chain.push_back(cluster);
        }
        lost_.push_back(std::move(chain));
    };
    for (std::uint32_t cluster = FirstCluster; cluster <= last; ++cluster)
        if (lost[cluster] && !pointedTo[cluster]) follow(cluster);
    // What is left goes round in rings.
    for (std::uint32_t cluster = FirstCluster; cluster <= last; ++cluster)
        if (lost[cluster] && !taken[cluster]) follow(cluster);
}

// Expects chains already linked and ended by repair(), and the patches written, so that the root
// read here shows the names given by mendEntry. A chain for which the root has no free slot or no
// name is left is freed and not counted.
std::size_t FatCheck::convertLost() {
    FatTable& fat = volume_->fat();
    std::uint32_t unit = volume_->geometry().clusterBytes();
    DirectoryListing root = readListing(RootDirectory, volume_->readDirectory(RootDirectory));
    std::size_t recovered = 0;
    unsigned number = 0;
    for (const std::vector<std::uint32_t>& chain : lost_) {
        std::optional<std::size_t> slot = root.freeRun(1);
        std::optional<RawName> name;
        for (; number < 10000 && !name; ++number) {
            char text[16];
            std::snprintf(text, sizeof text, "FILE%04u.CHK", number);
            if (!root.nameInUse(text)) name = rawShortName(text);
        }
        if (!slot || !name) {
            for (std::uint32_t cluster : chain) fat.set(cluster, FreeCluster);
            continue;
        }
        ShortEntry entry;
        entry.name = *name;
        entry.attributes = dos::dos_bits::Archive;
        DosStamp stamp = dosOfTime(std::time(nullptr));
        entry.modifiedDate = entry.createdDate = entry.accessDate = stamp.date;
        entry.modifiedTime = entry.createdTime = stamp.time;
        entry.firstCluster = chain.front();
        // The true length is not known, so the file gets its clusters in full: 3 of 2048 bytes
        // make 6144.
        entry.size = static_cast<std::uint32_t>(chain.size() * unit);
        std::string bytes = encodeEntry(entry);
        volume_->writeSlots(RootDirectory, *slot, bytes);
        // The listing has to follow what was written, or the next chain would be given the same
        // slot.
        root.slots.replace(*slot * EntryBytes, EntryBytes, bytes);
        root = readListing(RootDirectory, std::move(root.slots));
        ++recovered;
    }
    return recovered;
}

void FatCheck::applyPatches() {
    for (const SlotPatch& patch : patches_) {
        // Read anew for each patch, so that what entry repairs and earlier patches wrote is kept.
        std::string slots = volume_->readDirectory(patch.directory);
        std::string bytes = slots.substr(patch.firstSlot * EntryBytes,
                                         (patch.slot - patch.firstSlot + 1) * EntryBytes);
        // Offset of the short entry, behind its long name parts. For slots 4 to 6 the run is 96
        // bytes and this is 64. Within the entry, byte 11 holds the attributes and the four bytes
        // from 28 the size.
        std::size_t last = bytes.size() - EntryBytes;
        if (static_cast<unsigned char>(bytes[last]) == DeletedMarker) continue;  // erased already
        // A new name leaves its long name, whose check sum no longer fits it, behind.
        for (std::size_t at = 0; at < last; at += EntryBytes)
            if (patch.name || patch.erase) bytes[at] = static_cast<char>(DeletedMarker);
        if (patch.erase) bytes[last] = static_cast<char>(DeletedMarker);
        if (patch.name) std::copy(patch.name->begin(), patch.name->end(), bytes.begin() + last);
        if (patch.attributes) bytes[last + 11] = static_cast<char>(*patch.attributes);
        if (patch.zeroSize) std::fill_n(bytes.begin() + last + 28, 4, '\0');
        volume_->writeSlots(patch.directory, patch.firstSlot, bytes);
    }
}

void FatCheck::applyDotRepairs() {
    for (const DotRepair& repair : dotRepairs_) {
        DirectoryListing listing =
            readListing(repair.directory, volume_->readDirectory(repair.directory));
        std::string held = listing.slots.substr(repair.slot * EntryBytes, EntryBytes);
        auto first = static_cast<unsigned char>(held[0]);
        ShortEntry entry = decodeEntry(held);
        // An entry of its own in the slot goes down to a free one first.
        if (first != EndMarker && first != DeletedMarker && !entry.isLongNamePart() &&
            !dos::isDotName(shownShortName(entry.name))) {
            std::optional<std::size_t> free = listing.freeRun(1);
            // A free slot below 2 is itself a place for a dot entry. Without room elsewhere this
            // repair is left out, so the entry now in the slot is not overwritten.
            if (!free || *free < 2) continue;
            volume_->writeSlots(repair.directory, *free, held);
        }
        volume_->writeSlots(repair.directory, repair.slot, encodeEntry(repair.entry));
    }
}

std::size_t FatCheck::repair(bool convertLostChains) {
    FatTable& fat = volume_->fat();
    std::uint32_t unit = volume_->geometry().clusterBytes();
    // Runs while the lost chains still have their values in the FAT, so findFree cannot hand out
    // their clusters before it is settled whether they become files.
    for (EntryRepair& repair : entryRepairs_) {
        if (!repair.entry) {
            std::string slots = volume_->readDirectory(repair.directory)
                                    .substr(repair.firstSlot * EntryBytes,
                                            (repair.slot - repair.firstSlot + 1) * EntryBytes);
            for (std::size_t at = 0; at < slots.size(); at += EntryBytes)
                slots[at] = static_cast<char>(DeletedMarker);
            volume_->writeSlots(repair.directory, repair.firstSlot, slots);
            continue;
        }
        // What it shared becomes its own, as far as the disk has room.
        std::vector<std::uint32_t> chain = repair.keep;
        for (std::uint32_t shared : repair.copy) {
            std::optional<std::uint32_t> cluster = fat.findFree();
            if (!cluster) break;
            // Marked as used at once, or the next findFree could give the same cluster again.
            fat.set(*cluster, EndOfChain);
            volume_->image().write(volume_->clusterOffset(*cluster),
                                   volume_->image().read(volume_->clusterOffset(shared), unit));
            chain.push_back(*cluster);
        }
        // Links kept clusters and copies into one chain: 5 kept and copies in 40 and 41 give 5 to
        // 40 to 41, then the end mark. If the disk filled up, the chain is shorter and the size
        // below is cut down to it.
        for (std::size_t index = 0; index + 1 < chain.size(); ++index)
            fat.set(chain[index], chain[index + 1]);
        if (!chain.empty()) fat.set(chain.back(), EndOfChain);
        for (std::uint32_t cluster : repair.dropped) fat.set(cluster, FreeCluster);
        repair.entry->firstCluster = chain.empty() ? 0 : chain.front();
        if (repair.file)
            repair.entry->size = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(repair.entry->size, std::uint64_t{chain.size()} * unit));
        volume_->writeSlots(repair.directory, repair.slot, encodeEntry(*repair.entry));
    }
    applyPatches();
    // Last of the directory repairs, as it may move an entry to another slot, while the repairs
    // and patches before it find theirs by slot number.
    applyDotRepairs();
    std::size_t recovered = 0;
    if (convertLostChains) {
        // Each chain is linked as findLostChains cut it, so one that ran into another chain or
        // round in a ring now ends at its own last cluster before it becomes a file.
        for (const std::vector<std::uint32_t>& chain : lost_) {
            for (std::size_t index = 0; index + 1 < chain.size(); ++index)
                fat.set(chain[index], chain[index + 1]);
            fat.set(chain.back(), EndOfChain);
        }
        recovered = convertLost();
    } else {
        for (const std::vector<std::uint32_t>& chain : lost_)
            for (std::uint32_t cluster : chain) fat.set(cluster, FreeCluster);
    }
    // Each copy is written from the one table, so copies that differed agree again.
    volume_->writeEveryFatCopy();
    disk_.sync();
    return recovered;
}

}  // namespace quorvex::programs

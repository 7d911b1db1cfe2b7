// An image drive's volume and what it shows: mounting, finding names, listing, space.
#include "machine/dos/fat/image_drive.h"

#include <algorithm>

#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/partition_table.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

using enum FailureCode;

constexpr std::uint64_t IdentityMark = std::uint64_t{1} << 63;

}  // namespace

// Nothing is mounted here: the first call that needs the volume mounts it, through volume().
ImageDrive::ImageDrive(DriveMapping::Kind kind, std::filesystem::path image, HostCalls& host,
                       int partition)
    : kind_(kind), partition_(partition), image_(host, std::move(image)) {}

// flush may throw, and an exception that leaves a destructor ends the program, so a Failure stops
// here.
ImageDrive::~ImageDrive() {
    try {
        flush();
    } catch (const Failure&) {
        // Nothing more can be done at the end.
    }
}

FatVolume& ImageDrive::volume() const {
    // One look at the image is enough for a whole service.
    if (looked_ && volume_) return *volume_;
    // What waits was written under this program's lock: it goes to the image before a look.
    writeDeferred();
    // A changed image drops the mounted volume, and the slots it still holds in memory with it,
    // hence the deferred write before this line.
    ImageState state = image_.refresh();
    looked_ = true;
    if (state == ImageState::Missing) {
        forgetVolume();
        throw Failure(DiskNotReady);
    }
    // An empty `problem_` with no volume means that no mount was tried yet. After a failed mount
    // the reason stays, so an unchanged image is refused below without being mounted again.
    if (state == ImageState::Changed || (!volume_ && problem_.empty())) {
        forgetVolume();
        ++mount_;
        volume_ = FatVolume::mount(image_, partition_, problem_);
        // The text must not stay empty, or the next look would take the failed mount for one never
        // tried.
        if (!volume_ && problem_.empty()) problem_ = "the image holds no FAT volume";
    }
    if (!volume_) throw Failure(DiskMediaError);
    return *volume_;
}

// Clearing the problem along with the volume is what lets the next volume() mount afresh. The FAT
// in memory goes too, with whatever was not yet written.
void ImageDrive::forgetVolume() const {
    volume_.reset();
    problem_.clear();
}

// Unlike volume(), this mounts nothing, so the sectors of a disk without a FAT volume can still be
// reached.
void ImageDrive::Sectors::look() {
    drive_.writeDeferred();
    ImageState state = drive_.image_.refresh();
    if (state == ImageState::Missing) {
        drive_.forgetVolume();
        throw Failure(DiskNotReady);
    }
    if (state == ImageState::Changed) drive_.forgetVolume();
}

ImageDrive::Sectors::Window ImageDrive::Sectors::window() {
    if (drive_.partition_ == FatVolume::AnyPartition) return {0, drive_.image_.size()};
    // The partition table is read at each call, so a table rewritten through these same sectors
    // counts from the next call on.
    PartitionFound found = findPartition(drive_.image_, drive_.partition_);
    if (!found.partition) throw Failure(DiskMediaError);
    Window window;
    window.start = found.partition->firstSector * SectorBytes;
    window.length = found.partition->sectors * SectorBytes;
    return window;
}

std::uint64_t ImageDrive::Sectors::size() {
    Operation operation(drive_);
    look();
    Window partition = window();
    std::uint64_t imageBytes = drive_.image_.size();
    // Besides giving 0 for a partition wholly past the image's end, this keeps the unsigned
    // subtraction below from wrapping. With start 1,000, length 5,000 and an image of 4,000 bytes,
    // the size is 3,000.
    if (partition.start >= imageBytes) return 0;
    return std::min(partition.length, imageBytes - partition.start);
}

void ImageDrive::Sectors::read(std::uint64_t offset, char* buffer, std::size_t count,
                               PastEnd pastEnd) {
    Operation operation(drive_);
    look();
    Window partition = window();
    // Offsets count from the start of the partition, so without this check a read could run on
    // into the next one. For a whole image the length is the image's own, and `pastEnd` settles
    // what lies beyond it.
    if (offset + count > partition.length && drive_.partition_ != FatVolume::AnyPartition)
        throw Failure(DiskMediaError);
    drive_.image_.read(partition.start + offset, buffer, count, pastEnd);
}

bool ImageDrive::Sectors::writable() {
    Operation operation(drive_);
    look();
    return drive_.image_.writable();
}

void ImageDrive::Sectors::write(std::uint64_t offset, std::string_view bytes) {
    Operation operation(drive_, Access::Write);
    look();
    Window partition = window();
    // A partition's writes stay inside it.
    if (offset + bytes.size() > partition.length && drive_.partition_ != FatVolume::AnyPartition)
        throw Failure(DiskMediaError);
    // The bytes may land on the FAT or a directory that the volume keeps in memory. It is dropped
    // before the write, so that it is gone even if the write fails part way.
    drive_.forgetVolume();
    drive_.image_.write(partition.start + offset, bytes);
}

void ImageDrive::Sectors::resize(std::uint64_t bytes) {
    Operation operation(drive_, Access::Write);
    // A partition is as long as its table says: only a whole image is made or resized.
    if (drive_.partition_ != FatVolume::AnyPartition) throw Failure(DiskMediaError);
    drive_.forgetVolume();
    drive_.image_.resize(bytes);
}

bool ImageDrive::ready() const {
    Operation operation(*this, Access::None);
    return image_.present();
}

// The root's label entry comes first, then the boot sector's field. Any Failure, such as a missing
// disk, gives an empty label.
std::string ImageDrive::label() const {
    Operation operation(*this);
    try {
        FatVolume& mounted = volume();
        DirectoryListing root = listing(RootDirectory);
        if (root.label) return labelText(root.label->entry.name);
        std::string label = mounted.geometry().label;
        // The field is padded with blanks, which must go before the comparison with "NO NAME"; one
        // of blanks only becomes empty.
        std::size_t end = label.find_last_not_of(' ');
        label = end == std::string::npos ? std::string() : label.substr(0, end + 1);
        return label == "NO NAME" ? std::string() : label;
    } catch (const Failure&) {
        return {};
    }
}

std::uint32_t ImageDrive::serial() const {
    Operation operation(*this);
    try {
        return volume().geometry().serial.value_or(0);
    } catch (const Failure&) {
        return 0;
    }
}

DiskSpace ImageDrive::space() const {
    Operation operation(*this);
    const FatVolume& mounted = volume();
    DiskSpace space;
    space.bytesPerCluster = mounted.geometry().clusterBytes();
    // Widened before multiplying: 2,097,152 clusters of 32,768 bytes make 68,719,476,736, too many
    // for 32 bits.
    space.totalBytes = std::uint64_t{mounted.fat().clusterCount()} * space.bytesPerCluster;
    space.freeBytes = std::uint64_t{mounted.fat().freeCount()} * space.bytesPerCluster;
    return space;
}

// Uses `volume_` unchecked: volume() must have succeeded earlier in the same operation, directly
// or through locate.
DirectoryListing ImageDrive::listing(std::uint32_t cluster) const {
    return volume_->listing(cluster);
}

// Walks from the root, one name at a time. For A\B\C, a missing B throws PathNotFound while a
// missing C gives nothing. An empty path gives a Located without an entry, which stands for the
// root. `directory` ends as the cluster of the directory that holds the last name, not of what it
// names.
std::optional<ImageDrive::Located> ImageDrive::locate(const Components& path) const {
    volume();
    Located located;
    for (std::size_t index = 0; index < path.size(); ++index) {
        if (located.entry) {
            // A name on the way must be a directory.
            if (!located.entry->entry.isDirectory()) throw Failure(PathNotFound);
            located.directory = located.entry->entry.firstCluster;
            // Cluster 0 stands for the root, so following a damaged entry that gives it would send
            // the walk back to the top.
            if (located.directory == RootDirectory) throw Failure(DiskMediaError);
        }
        std::optional<FoundEntry> found = volume_->find(located.directory, path[index]);
        if (!found) {
            if (index + 1 < path.size()) throw Failure(PathNotFound);
            return std::nullopt;
        }
        located.entry = *found;
        located.shortNames.push_back(found->name);
    }
    return located;
}

// `missing` is thrown for the last name only; a name missing on the way is still PathNotFound.
ImageDrive::Located ImageDrive::locateExisting(const Components& path, FailureCode missing) const {
    std::optional<Located> located = locate(path);
    if (!located) throw Failure(missing);
    return *located;
}

std::uint32_t ImageDrive::directoryCluster(const Components& path, Components* shortNames) const {
    std::optional<Located> located = locate(path);
    if (!located) throw Failure(PathNotFound);
    if (shortNames) *shortNames = located->shortNames;
    if (!located->entry) return RootDirectory;
    // locate checks the names on the way but not the last one, so both checks are made again here.
    if (!located->entry->entry.isDirectory()) throw Failure(PathNotFound);
    if (located->entry->entry.firstCluster == RootDirectory) throw Failure(DiskMediaError);
    return located->entry->entry.firstCluster;
}

Components ImageDrive::directory(const Components& path) const {
    Operation operation(*this);
    Components shortNames;
    directoryCluster(path, &shortNames);
    return shortNames;
}

DirectoryEntry ImageDrive::entryOf(const FoundEntry& found) const {
    DirectoryEntry entry;
    entry.name = found.name;
    entry.longName = isDotName(found.name) ? found.name : found.shownLongName();
    entry.attributes = attributesOfBits(found.entry.attributes);
    entry.size = entry.attributes.directory ? 0 : found.entry.size;
    entry.modified = timeOfDos(found.entry.modifiedDate, found.entry.modifiedTime);
    return entry;
}

std::optional<ImageDrive::Located> ImageDrive::locateIfThere(const Components& path) const {
    try {
        return locate(path);
    } catch (const Failure& failure) {
        // Only a missing path counts as not there; a disk that is not ready or is damaged still
        // fails.
        if (failure.code() == PathNotFound) return std::nullopt;
        throw;
    }
}

std::optional<DirectoryEntry> ImageDrive::stat(const Components& path) const {
    Operation operation(*this);
    std::optional<Located> located = locateIfThere(path);
    if (!located) return std::nullopt;
    // The root has no slot of its own to describe it, so an entry with just the directory
    // attribute is made up.
    if (!located->entry) {
        DirectoryEntry root;
        root.attributes.directory = true;
        return root;
    }
    return entryOf(*located->entry);
}

std::filesystem::path ImageDrive::hostPath(const Components& path) const {
    Operation operation(*this);
    locateExisting(path, FileNotFound);
    return {};  // what an image holds is no host file
}

HostIdentity ImageDrive::identityOf(std::uint32_t directory, const FoundEntry* found) const {
    // Apart from every host file's: the mark bit, with the image file's own identity mixed in.
    std::uint64_t key = directory;
    if (found) {
        // A first cluster belongs to one file, but an empty file has none and is known by its
        // place instead. Slot 3 of directory 5 gives 2^40 + 5 × 2^20 + 3, above any 32-bit cluster
        // number. The identity therefore changes once the file gets its first cluster.
        key = found->entry.firstCluster != 0
                  ? found->entry.firstCluster
                  : std::uint64_t{1} << 40 | std::uint64_t{directory} << 20 | found->slot;
    }
    // The multiplication is done before the exclusive or. It gives one number for the whole image,
    // so different keys stay different.
    return {IdentityMark | image_.device(), key ^ image_.inode() * 0x9E3779B97F4A7C15ull};
}

std::optional<HostIdentity> ImageDrive::identity(const Components& path) const {
    Operation operation(*this);
    std::optional<Located> located = locateIfThere(path);
    if (!located) return std::nullopt;
    if (!located->entry) return identityOf(RootDirectory, nullptr);
    return identityOf(located->directory, &*located->entry);
}

std::vector<DirectoryEntry> ImageDrive::list(const Components& directoryPath,
                                             const ListOptions& options) const {
    Operation operation(*this);
    std::uint32_t cluster = directoryCluster(directoryPath);
    DirectoryListing here = listing(cluster);
    std::vector<DirectoryEntry> entries;
    if (cluster != RootDirectory) {
        // "." and ".." lead a subdirectory's listing, whatever its slots say.
        for (const char* dots : {".", ".."}) {
            DirectoryEntry entry;
            entry.name = entry.longName = dots;
            entry.attributes.directory = true;
            // The slots supply only the time; without a matching one the entry is listed all the
            // same, its time left as it was made.
            auto found = std::find_if(here.entries.begin(), here.entries.end(),
                                      [&](const FoundEntry& e) { return e.name == dots; });
            if (found != here.entries.end())
                entry.modified = timeOfDos(found->entry.modifiedDate, found->entry.modifiedTime);
            entries.push_back(std::move(entry));
        }
    }
    std::vector<DirectoryEntry> named;
    for (const FoundEntry& found : here.entries) {
        if (isDotName(found.name)) continue;
        bool wanted = matchesPattern(options.pattern, found.name);
        // Directories that miss the pattern are listed too, unless the caller asked for matching
        // ones only.
        if (!wanted && found.entry.isDirectory())
            wanted = options.subdirectories != Subdirectories::Matching;
        if (wanted) named.push_back(entryOf(found));
    }
    // Sorting also brings equal names together, which std::unique needs, as it compares neighbours
    // only.
    std::sort(named.begin(), named.end(),
              [](const DirectoryEntry& left, const DirectoryEntry& right) {
                  return left.name < right.name;
              });
    // Two entries of one short name (damage) are listed once: a name must mean one file.
    named.erase(std::unique(named.begin(), named.end(),
                            [](const DirectoryEntry& left, const DirectoryEntry& right) {
                                return left.name == right.name;
                            }),
                named.end());
    // Added after the sort, so the dot entries keep their place in front.
    entries.insert(entries.end(), std::make_move_iterator(named.begin()),
                   std::make_move_iterator(named.end()));
    return entries;
}

void ImageDrive::flush() {
    Operation operation(*this, Access::None);
    if (lostWrite_) {
        FailureCode lost = *lostWrite_;
        // Cleared before the throw, so a lost write is reported once and the next flush goes on to
        // write what waits.
        lostWrite_.reset();
        throw Failure(lost);
    }
    // Waiting slots must reach the image before the sync, or it would not cover them.
    writeDeferred();
    if (volume_) image_.sync();
}

}  // namespace quorvex::dos::fat

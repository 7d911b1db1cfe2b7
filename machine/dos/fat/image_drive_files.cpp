// An image drive's files: opened, written through their chains, named when whole.
#include <algorithm>
#include <ctime>

#include "machine/dos/fat/cluster_chain.h"
#include "machine/dos/fat/image_drive.h"
#include "machine/dos/fat/volume_file.h"
#include "machine/dos/pattern.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

using enum FailureCode;

std::uint64_t clustersFor(std::uint64_t size, std::uint32_t unit) {
    return (size + unit - 1) / unit;
}

void stampNow(ShortEntry& entry) {
    DosStamp stamp = dosOfTime(std::time(nullptr));
    entry.modifiedDate = stamp.date;
    entry.modifiedTime = stamp.time;
}

// A new file's entry before it has a name: an archived file, made now.
ShortEntry newFileEntry() {
    ShortEntry entry;
    entry.attributes = dos_bits::Archive;
    stampNow(entry);
    entry.createdDate = entry.accessDate = entry.modifiedDate;
    entry.createdTime = entry.modifiedTime;
    return entry;
}

}  // namespace

// --- What open files ask of the drive

FatVolume& ImageDrive::volumeOf(OpenEntry& file) {
    // An open file reads and writes the volume it was opened on without looking again.
    if (volume_ && file.mount == mount_) return *volume_;
    FatVolume& mounted = volume();
    if (file.mount != mount_) throw Failure(DeviceIoError);  // the disk was changed under it
    return mounted;
}

void ImageDrive::grow(OpenEntry& file, std::uint64_t size) {
    if (file.starved) throw Failure(DeviceFault);
    FatTable& fat = volumeOf(file).fat();
    std::uint64_t needed = clustersFor(size, volume_->geometry().clusterBytes());
    if (needed <= file.chain.size()) return;
    std::uint64_t more = needed - file.chain.size();
    takeFromLaterPending(more, file.order);
    if (more > fat.freeCount()) throw Failure(DeviceFault);
    for (std::uint64_t count = 0; count < more; ++count) {
        std::uint32_t cluster = *fat.findFree();
        fat.set(cluster, EndOfChain);
        if (!file.chain.empty()) fat.set(file.chain.back(), cluster);
        file.chain.push_back(cluster);
    }
    file.entry.firstCluster = file.chain.front();
    file.entryChanged = true;
}

void ImageDrive::takeFromLaterPending(std::uint64_t count, std::uint64_t order) {
    FatTable& fat = volume_->fat();
    while (order != 0 && fat.freeCount() < count) {
        std::shared_ptr<OpenEntry> latest;
        for (const std::weak_ptr<OpenEntry>& open : open_) {
            std::shared_ptr<OpenEntry> held = open.lock();
            if (held && held->mount == mount_ && !held->slot && held->order > order &&
                !held->chain.empty() && (!latest || held->order > latest->order))
                latest = held;
        }
        if (!latest) return;
        for (std::uint32_t cluster : latest->chain) fat.set(cluster, FreeCluster);
        latest->chain.clear();
        latest->entry.firstCluster = 0;
        latest->starved = true;
    }
}

void ImageDrive::trim(OpenEntry& file, std::size_t clusters) {
    if (file.chain.size() <= clusters) return;
    FatTable& fat = volumeOf(file).fat();
    for (std::size_t index = clusters; index < file.chain.size(); ++index)
        fat.set(file.chain[index], FreeCluster);
    file.chain.resize(clusters);
    if (file.chain.empty()) {
        file.entry.firstCluster = 0;
    } else {
        fat.set(file.chain.back(), EndOfChain);
    }
}

void ImageDrive::shrink(OpenEntry& file, std::uint64_t size) {
    FatVolume& mounted = volumeOf(file);
    std::size_t keep = std::min<std::size_t>(clustersFor(size, mounted.geometry().clusterBytes()),
                                             file.chain.size());
    if (size == file.entry.size && keep == file.chain.size()) return;
    std::vector<std::uint32_t> dropped(file.chain.begin() + keep, file.chain.end());
    file.chain.resize(keep);
    file.entry.size = static_cast<std::uint32_t>(size);
    file.entry.firstCluster = file.chain.empty() ? 0 : file.chain.front();
    file.entryChanged = true;
    // The entry stops pointing at the clusters before they are freed.
    commit(file);
    if (!file.chain.empty()) mounted.fat().set(file.chain.back(), EndOfChain);
    for (std::uint32_t cluster : dropped) mounted.fat().set(cluster, FreeCluster);
    mounted.commitFat();
}

void ImageDrive::commit(OpenEntry& file) {
    if (!file.slot || file.removed) return;  // its clusters are reserved in memory alone
    FatVolume& mounted = volumeOf(file);
    // A FAT whose changes wait with new files' names goes with them.
    if (!file.entryChanged && (mounted.fatCommitted() || mounted.deferred())) return;
    if (file.written && !file.timeSet) stampNow(file.entry);
    mounted.commitFat();
    if (file.entryChanged) writeEntry(file.directory, *file.slot, file.entry);
    file.entryChanged = false;
}

void ImageDrive::closed(OpenEntry& file) {
    freeUnnamed(file);
    if (depth_ == 0) releaseIfIdle();
}

void ImageDrive::freeUnnamed(OpenEntry& file) {
    if (--file.handles > 0 || file.mount != mount_ || !volume_) return;
    if (file.slot && !file.removed) return;
    // A file never named, or deleted while open: its clusters go with its last handle.
    for (std::uint32_t cluster : file.chain) volume_->fat().set(cluster, FreeCluster);
    file.chain.clear();
    volume_->commitFat();
}

std::shared_ptr<OpenEntry> ImageDrive::findOpen(std::uint32_t directory, std::size_t slot) const {
    for (const std::weak_ptr<OpenEntry>& open : open_) {
        std::shared_ptr<OpenEntry> held = open.lock();
        if (held && held->mount == mount_ && !held->removed && held->slot == slot &&
            held->directory == directory)
            return held;
    }
    return nullptr;
}

std::shared_ptr<OpenEntry> ImageDrive::openEntry(std::uint32_t directory, const FoundEntry& found) {
    if (std::shared_ptr<OpenEntry> held = findOpen(directory, found.slot)) return held;
    auto file = std::make_shared<OpenEntry>();
    file->directory = directory;
    file->slot = found.slot;
    file->entry = found.entry;
    file->mount = mount_;
    file->chain = soundChain(volume_->fat(), found.entry.firstCluster);
    // A size its clusters cannot hold would read what lies beyond them.
    if (clustersFor(found.entry.size, volume_->geometry().clusterBytes()) > file->chain.size())
        throw Failure(DiskMediaError);
    std::erase_if(open_, [](const std::weak_ptr<OpenEntry>& open) { return open.expired(); });
    open_.push_back(file);
    return file;
}

// --- Opening

File ImageDrive::open(const Components& path, OpenMode mode) {
    Operation operation(*this, mode == OpenMode::Read ? Access::Read : Access::Write);
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    FatVolume& mounted = volume();
    Components directoryPath(path.begin(), path.end() - 1);
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = listing(directory);
    const FoundEntry* found = here.find(path.back());
    if (found) {
        if (found->entry.isDirectory()) throw Failure(PathFileAccessError);
        if (mode == OpenMode::CreateNew) throw Failure(FileAlreadyExists);
        if (mode != OpenMode::Read && (found->entry.attributes & dos_bits::ReadOnly))
            throw Failure(PathFileAccessError);
        if (mode != OpenMode::Read) mounted.refuseUnlessWritable();
        std::shared_ptr<OpenEntry> file = openEntry(directory, *found);
        if (mode == OpenMode::Write) {
            shrink(*file, 0);
            file->written = true;
        }
        return File(std::make_unique<VolumeFileStream>(keeper(), std::move(file), mode));
    }
    if (mode == OpenMode::Read || mode == OpenMode::Update) throw Failure(FileNotFound);
    mounted.refuseUnlessWritable();
    EntryNames names = entryNames(path.back(), here);
    ShortEntry entry = newFileEntry();
    std::size_t slot = addEntry(here, names, entry);
    auto file = std::make_shared<OpenEntry>();
    file->directory = directory;
    file->slot = slot;
    file->entry = entry;
    file->mount = mount_;
    open_.push_back(file);
    return File(std::make_unique<VolumeFileStream>(keeper(), std::move(file), mode));
}

// The new content of a file, in clusters no entry names until it is committed.
class ImageDrive::Pending final : public PendingFile {
  public:
    Pending(ImageDrive& drive, const std::shared_ptr<OpenEntry>& entry, Components path,
            ExistingFile existing)
        : drive_(drive),
          entry_(*entry),
          file_(std::make_unique<VolumeFileStream>(drive.keeper(), entry, OpenMode::Write)),
          path_(std::move(path)),
          existing_(existing) {}

    File& file() override { return file_; }
    void commit() override {
        drive_.commitPending(entry_, path_, existing_);
        file_.close();
    }

  private:
    ImageDrive& drive_;
    OpenEntry& entry_;  // the file's clusters and entry to be, held by its stream in `file_`
    File file_;         // closed without a commit: its clusters go back
    Components path_;
    ExistingFile existing_;
};

void ImageDrive::checkExisting(const FoundEntry& found, ExistingFile existing) {
    switch (existing) {
        case ExistingFile::Refuse:
            throw Failure(FileAlreadyExists);
        case ExistingFile::Replace:
            if (found.entry.isDirectory()) throw Failure(FileAlreadyExists);
            return;
        case ExistingFile::Rewrite:
            if (found.entry.isDirectory() || (found.entry.attributes & dos_bits::ReadOnly))
                throw Failure(PathFileAccessError);
            return;
    }
}

std::unique_ptr<PendingFile> ImageDrive::openPendingFile(const Components& path,
                                                         ExistingFile existing) {
    Operation operation(*this, Access::Write);
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    FatVolume& mounted = volume();
    Components directoryPath(path.begin(), path.end() - 1);
    if (std::optional<FoundEntry> found =
            mounted.find(directoryCluster(directoryPath), path.back())) {
        checkExisting(*found, existing);
    } else {
        // 64 now for a name no entry can have; the names in use change nothing of that.
        entryNames(path.back(), DirectoryListing{});
    }
    mounted.refuseUnlessWritable();
    auto file = std::make_shared<OpenEntry>();
    file->entry = newFileEntry();
    file->mount = mount_;
    file->order = ++pendingOpened_;
    std::erase_if(open_, [](const std::weak_ptr<OpenEntry>& open) { return open.expired(); });
    open_.push_back(file);
    return std::make_unique<Pending>(*this, file, path, existing);
}

void ImageDrive::commitPending(OpenEntry& file, const Components& path, ExistingFile existing) {
    Operation operation(*this, Access::Write);
    if (file.slot) throw Failure(IllegalFunctionCall);  // committed once already
    if (file.starved) throw Failure(DeviceFault);
    FatVolume& mounted = volumeOf(file);
    // A directory that grows for its name may take clusters of the files opened after it.
    struct Naming {
        std::uint64_t& naming;
        ~Naming() { naming = 0; }
    } naming{naming_};
    naming_ = file.order;
    Components directoryPath(path.begin(), path.end() - 1);
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = mounted.takeListing(directory);
    // Looked at again: a file may have come, or gone, since the pending file was opened.
    const FoundEntry* found = here.find(path.back());
    if (found) checkExisting(*found, existing);
    if (file.written && !file.timeSet) stampNow(file.entry);
    file.entry.attributes |= dos_bits::Archive;
    if (!found) {
        // While a directory is held for many files, a new file's name waits with its clusters'
        // FAT, to be written with the others' (the FAT first, see writeDeferred).
        bool mayWait = holds_ > 0;
        // Its clusters reach the FAT before an entry names them.
        if (!mayWait) mounted.commitFat();
        EntryNames names = entryNames(path.back(), here);
        std::size_t slot = addEntry(here, names, file.entry, mayWait);
        file.directory = directory;
        file.slot = slot;
        file.entryChanged = false;
        return;
    }
    // Its clusters reach the FAT before an entry names them.
    mounted.commitFat();
    FoundEntry old = *found;
    ShortEntry entry = file.entry;
    entry.name = old.entry.name;
    entry.caseBits = old.entry.caseBits;
    if (existing == ExistingFile::Rewrite) {
        // The file stays itself, with new bytes that are on the disk before the old go.
        entry.attributes = old.entry.attributes | dos_bits::Archive;
        entry.createdTenths = old.entry.createdTenths;
        entry.createdTime = old.entry.createdTime;
        entry.createdDate = old.entry.createdDate;
        mounted.image().sync();
    }
    // One slot rewritten names the new clusters; the old ones are freed after (or by the old
    // file's last handle).
    writeEntry(directory, old.slot, entry);
    releaseClusters(directory, old);
    file.directory = directory;
    file.slot = old.slot;
    file.entry = entry;
    file.entryChanged = false;
    mounted.commitFat();
}

}  // namespace quorvex::dos::fat

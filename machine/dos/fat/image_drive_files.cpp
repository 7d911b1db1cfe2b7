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
    entry.attributes = entry_bits::Archive;
    stampNow(entry);
    entry.createdDate = entry.accessDate = entry.modifiedDate;
    entry.createdTime = entry.modifiedTime;
    return entry;
}

}  // namespace

// --- What open files ask of the drive

FatVolume& ImageDrive::volumeOf(OpenEntry& file) {
    FatVolume& mounted = volume();
    if (file.mount != mount_) throw Failure(DeviceIoError);  // the disk was changed under it
    return mounted;
}

void ImageDrive::grow(OpenEntry& file, std::uint64_t size) {
    FatTable& fat = volumeOf(file).fat();
    std::uint64_t needed = clustersFor(size, volume_->geometry().clusterBytes());
    if (needed <= file.chain.size()) return;
    std::uint64_t more = needed - file.chain.size();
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
    if (!file.entryChanged && mounted.fatCommitted()) return;
    if (file.written && !file.timeSet) stampNow(file.entry);
    mounted.commitFat();
    if (file.entryChanged) writeEntry(file.directory, *file.slot, file.entry);
    file.entryChanged = false;
}

void ImageDrive::closed(OpenEntry& file) {
    // Still open through another handle?
    std::size_t handles = 0;
    for (const std::weak_ptr<OpenEntry>& open : open_)
        if (std::shared_ptr<OpenEntry> held = open.lock(); held.get() == &file)
            handles = held.use_count() - 1;
    if (handles > 1 || file.mount != mount_ || !volume_) return;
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
    if (path.empty()) throw Failure(PathFileAccessError);  // the root
    FatVolume& mounted = volume();
    Components directoryPath(path.begin(), path.end() - 1);
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = listing(directory);
    const FoundEntry* found = here.find(path.back());
    if (found) {
        if (found->entry.isDirectory()) throw Failure(PathFileAccessError);
        if (mode == OpenMode::CreateNew) throw Failure(FileAlreadyExists);
        if (mode != OpenMode::Read && (found->entry.attributes & entry_bits::ReadOnly))
            throw Failure(PathFileAccessError);
        if (mode != OpenMode::Read && !mounted.image().writable()) throw Failure(PermissionDenied);
        std::shared_ptr<OpenEntry> file = openEntry(directory, *found);
        if (mode == OpenMode::Write) {
            shrink(*file, 0);
            file->written = true;
        }
        return File(std::make_unique<VolumeFileStream>(keeper(), std::move(file), mode));
    }
    if (mode == OpenMode::Read || mode == OpenMode::Update) throw Failure(FileNotFound);
    if (!mounted.image().writable()) throw Failure(PermissionDenied);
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

std::optional<File> ImageDrive::openUnnamed(const Components& directoryPath) {
    FatVolume& mounted = volume();
    directoryCluster(directoryPath);
    if (!mounted.image().writable()) throw Failure(PermissionDenied);
    auto file = std::make_shared<OpenEntry>();
    file->entry = newFileEntry();
    file->mount = mount_;
    open_.push_back(file);
    return File(std::make_unique<VolumeFileStream>(keeper(), std::move(file), OpenMode::Write));
}

void ImageDrive::nameAndClose(File& file, const Components& path) {
    if (path.empty()) throw Failure(PathFileAccessError);
    auto* stream = dynamic_cast<VolumeFileStream*>(&file.stream());
    if (!stream || &stream->keeper() != &keeper()) throw Failure(IllegalFunctionCall);
    OpenEntry& named = *stream->file();
    if (named.slot) throw Failure(IllegalFunctionCall);
    FatVolume& mounted = volumeOf(named);
    Components directoryPath(path.begin(), path.end() - 1);
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = listing(directory);
    if (here.find(path.back())) throw Failure(FileAlreadyExists);
    EntryNames names = entryNames(path.back(), here);
    if (named.written && !named.timeSet) stampNow(named.entry);
    // Its clusters reach the FAT before an entry names them.
    mounted.commitFat();
    named.directory = directory;
    named.slot = addEntry(here, names, named.entry);
    named.entryChanged = false;
    file.close();
}

void ImageDrive::replaceFile(const Components& path, std::string_view bytes) {
    if (path.empty()) throw Failure(PathFileAccessError);
    FatVolume& mounted = volume();
    Components directoryPath(path.begin(), path.end() - 1);
    std::uint32_t directory = directoryCluster(directoryPath);
    DirectoryListing here = listing(directory);
    const FoundEntry* found = here.find(path.back());
    if (found && (found->entry.isDirectory() || (found->entry.attributes & entry_bits::ReadOnly)))
        throw Failure(PathFileAccessError);
    if (!mounted.image().writable()) throw Failure(PermissionDenied);
    std::optional<EntryNames> names;
    if (!found) names = entryNames(path.back(), here);

    // The new bytes in clusters of their own, named by no entry until they are whole.
    OpenEntry fresh;
    fresh.mount = mount_;
    fresh.entry = found ? found->entry : newFileEntry();
    try {
        grow(fresh, bytes.size());
        mounted.writeChain(fresh.chain, 0, bytes);
        mounted.commitFat();
    } catch (...) {
        trim(fresh, 0);
        try {
            mounted.commitFat();
        } catch (const Failure&) {
            // Lost clusters at worst.
        }
        throw;
    }
    fresh.entry.size = static_cast<std::uint32_t>(bytes.size());
    fresh.entry.firstCluster = fresh.chain.empty() ? 0 : fresh.chain.front();
    fresh.entry.attributes |= entry_bits::Archive;
    stampNow(fresh.entry);
    if (!found) {
        addEntry(here, *names, fresh.entry);
        finishChange();
        return;
    }
    // One slot rewritten names the new clusters; the old ones are freed after.
    writeEntry(directory, found->slot, fresh.entry);
    releaseClusters(directory, *found);
    finishChange();
}

}  // namespace quorvex::dos::fat

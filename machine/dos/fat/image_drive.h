#pragma once
// A drive whose disk is a FAT image file, or one partition of it: read and written as DOS
// does, through the host calls. A missing image is a drive with no disk in it; an image that is
// not a FAT volume is a disk DOS cannot read (72). While a service runs or a file is open the
// image is locked against other programs, exclusively while it is written. Writes keep the
// volume sound at every step: data first, then the FAT (both copies alike), then the directory
// entry, so a write cut short leaves at worst clusters no file owns.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos/drive.h"
#include "machine/dos/fat/directory_listing.h"
#include "machine/dos/fat/entry_names.h"
#include "machine/dos/fat/fat_volume.h"
#include "machine/dos/fat/image_file.h"
#include "machine/dos/fat/open_entry.h"

namespace quorvex::dos::fat {

class ImageDrive final : public Drive, private FileKeeper {
  public:
    ImageDrive(DriveMapping::Kind kind, std::filesystem::path image, HostCalls& host,
               int partition = FatVolume::AnyPartition);
    ~ImageDrive() override;

    DriveMapping::Kind kind() const override { return kind_; }
    bool ready() const override;
    std::string label() const override;
    void setLabel(const std::string& label) override;
    std::uint32_t serial() const override;
    DiskSpace space() const override;

    Components directory(const Components& path) const override;
    std::optional<DirectoryEntry> stat(const Components& path) const override;
    std::filesystem::path hostPath(const Components& path) const override;
    std::optional<HostIdentity> identity(const Components& path) const override;
    std::vector<DirectoryEntry> list(const Components& directory,
                                     const ListOptions& options) const override;

    void makeDirectory(const Components& path) override;
    void removeDirectory(const Components& path) override;
    void deleteFiles(const Components& directory, std::string_view pattern) override;
    std::optional<RemovalStop> removeTree(const Components& path, TreeTop top,
                                          const std::string& shownPath,
                                          const std::function<void()>& onEach) override;
    void rename(const Components& from, Components to, ExistingName existing) override;
    File open(const Components& path, OpenMode mode) override;
    std::unique_ptr<PendingFile> openPendingFile(const Components& path,
                                                 ExistingFile existing) override;
    void setAttributes(const Components& path, const AttributeChange& change) override;
    void setModified(const Components& path, std::timespec time) override;
    std::unique_ptr<HeldDirectory> holdDirectory(const Components& path) override;
    void flush() override;
    DiskSectors* sectors() override { return &sectors_; }

  private:
    class Pending;
    class Hold;
    // What a service does with the image, and so how it holds it against other programs.
    enum class Access { None, Read, Write };
    // Held by each service: the drive's lock, the image's lock (see image_drive_lock.cpp), and
    // one look at the image for the whole of it.
    class Operation {
      public:
        explicit Operation(const ImageDrive& drive, Access access = Access::Read);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

      private:
        const ImageDrive& drive_;
        std::lock_guard<std::recursive_mutex> lock_;
    };
    // The image's lock goes once no service runs, no file is open and no directory is held.
    void releaseIfIdle() const;
    // The image by its bytes for FORMAT and CHKDSK, or the partition's bytes when the drive is
    // one partition of it: what they write is mounted anew.
    class Sectors final : public DiskSectors {
      public:
        explicit Sectors(ImageDrive& drive) : drive_(drive) {}
        bool present() override {
            Operation operation(drive_, Access::None);
            return drive_.image_.present();
        }
        std::uint64_t size() override;
        using DiskSectors::read;
        void read(std::uint64_t offset, char* buffer, std::size_t count, PastEnd pastEnd) override;
        bool writable() override;
        void write(std::uint64_t offset, std::string_view bytes) override;
        void sync() override {
            Operation operation(drive_);
            drive_.image_.sync();
        }
        void resize(std::uint64_t bytes) override;

      private:
        void look();  // 71 without an image; what was mounted is forgotten when it changed
        // Where the drive's partition lies in the image (the whole image without one); 72
        // when the image has no such partition.
        struct Window {
            std::uint64_t start = 0, length = 0;
        };
        Window window();
        ImageDrive& drive_;
    };
    // What was mounted, forgotten: the next look mounts the image again.
    void forgetVolume() const;

    // Names the pending file's clusters `path`, as `existing` says.
    void commitPending(OpenEntry& file, const Components& path, ExistingFile existing);
    // Whether a file already there may take the new content, as `existing` says; 58 or 75.
    static void checkExisting(const FoundEntry& found, ExistingFile existing);

    // Where a path leads: the directory holding the last name, and its entry there.
    struct Located {
        std::uint32_t directory = RootDirectory;  // of the entry, or the root itself
        std::optional<FoundEntry> entry;          // none: the root
        Components shortNames;                    // the path in short names
    };

    // The volume, mounted anew when the image changed; 71 with no image, 72 when it is no
    // FAT volume.
    FatVolume& volume() const;
    DirectoryListing listing(std::uint32_t cluster) const;
    // The cluster of an existing directory (76 otherwise), with its path in short names.
    std::uint32_t directoryCluster(const Components& path, Components* shortNames = nullptr) const;
    // Throws 76 when a directory on the way is missing; nothing when only the last name is.
    std::optional<Located> locate(const Components& path) const;
    Located locateExisting(const Components& path, FailureCode missing) const;
    // Nothing where any name of the path is missing.
    std::optional<Located> locateIfThere(const Components& path) const;
    DirectoryEntry entryOf(const FoundEntry& found) const;
    HostIdentity identityOf(std::uint32_t directory, const FoundEntry* found) const;

    // Writing entries.
    void writeEntry(std::uint32_t directory, std::size_t slot, const ShortEntry& entry);
    // Room for `count` slots in the directory, grown by a cluster where it may be; the first.
    std::size_t makeRoom(DirectoryListing& listing, std::size_t count);
    // Writes the names and the entry (given its names here) into free slots, the short entry
    // last; the short entry's slot. The listing is read again. `mayWait`: the slots wait with
    // the FAT's changes (see FatVolume::writeSlotsLater).
    std::size_t addEntry(DirectoryListing& listing, const EntryNames& names, ShortEntry& entry,
                         bool mayWait = false);
    // Writes slots of the listing in place, and keeps the listing as the disk now holds it.
    void writeListingSlots(DirectoryListing& listing, std::size_t first, const std::string& bytes,
                           bool mayWait = false);
    // What waits to be written (the FAT's changes, new files' slots) reaches the image.
    void writeDeferred() const;
    // Marks the entry and its long-name slots deleted.
    void eraseSlots(DirectoryListing& listing, const FoundEntry& found);
    // Gives back a deleted entry's clusters, or leaves them to its handles while it is open.
    void releaseClusters(std::uint32_t directory, const FoundEntry& found);
    void freeChain(std::uint32_t first);
    // Frees clusters until `count` are free, taking them from the unnamed pending files opened
    // after the `order`th one, the latest first; as many as there are.
    void takeFromLaterPending(std::uint64_t count, std::uint64_t order);
    // The FAT's changes and the open files' entries reach the image, then the disk.
    void finishChange();
    // The same after a change failed part way, the first failure kept for the caller.
    void finishAfterFailure();
    std::shared_ptr<OpenEntry> openEntry(std::uint32_t directory, const FoundEntry& found);
    std::shared_ptr<OpenEntry> findOpen(std::uint32_t directory, std::size_t slot) const;
    bool isBelowOrAtCurrent(const Components& shortNames) const;
    struct TreeRemoval;
    // The clusters of the directories that hold the path's last name, the root first.
    std::vector<std::uint32_t> pathClusters(const Components& path) const;
    bool removeEntryTree(std::uint32_t directory, const FoundEntry& found, const std::string& shown,
                         TreeRemoval& removal);
    bool emptyDirectory(std::uint32_t cluster, const std::string& shown, TreeRemoval& removal);
    void renameInPlace(DirectoryListing& here, const FoundEntry& old, const EntryNames& names,
                       const ShortEntry& entry);

    FileKeeper& keeper() { return *this; }
    // FileKeeper
    std::unique_lock<std::recursive_mutex> hold() override {
        return std::unique_lock<std::recursive_mutex>(lock_);
    }
    FatVolume& volumeOf(OpenEntry& file) override;
    void grow(OpenEntry& file, std::uint64_t size) override;
    void trim(OpenEntry& file, std::size_t clusters) override;
    void shrink(OpenEntry& file, std::uint64_t size) override;
    void commit(OpenEntry& file) override;
    void closed(OpenEntry& file) override;
    void freeUnnamed(OpenEntry& file);  // the clusters of a file with no name, at its last handle

    DriveMapping::Kind kind_;
    int partition_;                              // of the image, or AnyPartition
    mutable std::recursive_mutex lock_;          // held by every service and file operation
    mutable int depth_ = 0;                      // services running now, one inside another
    int holds_ = 0;                              // directories held now (see Hold)
    mutable bool looked_ = false;                // the image was looked at in this service
    mutable ImageFile image_;                    // the host file of the image
    mutable std::unique_ptr<FatVolume> volume_;  // while the image is a FAT volume
    mutable std::string problem_;                // why it is not, when it is not
    mutable std::uint64_t mount_ = 0;            // raised at each mount
    // A write of what waited that failed once no one was there to be told: the next flush
    // tells it.
    mutable std::optional<FailureCode> lostWrite_;
    std::vector<std::weak_ptr<OpenEntry>> open_;  // the files open now
    std::uint64_t pendingOpened_ = 0;             // pending files opened so far
    std::uint64_t naming_ = 0;                    // the order of the pending file being named
    Sectors sectors_{*this};
};

}  // namespace quorvex::dos::fat

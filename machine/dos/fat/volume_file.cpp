/*
 * Reads and writes an open file through the cluster chain and entry that its handles share, while
 * each stream keeps its own position. Public operations take the keeper's lock first, and the
 * keeper does the work that touches the FAT: growing, trimming, shrinking and committing. A write
 * takes its clusters first, then stores the bytes, and changes the size last.
 */
#include "machine/dos/fat/volume_file.h"

#include <cerrno>
#include <limits>

#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos::fat {

namespace {

// A FAT entry holds a size of 32 bits.
constexpr std::uint64_t MostFileBytes = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t ZeroBlock = 64 * 1024;

}  // namespace

VolumeFileStream::VolumeFileStream(FileKeeper& keeper, std::shared_ptr<OpenEntry> file,
                                   OpenMode mode)
    : keeper_(keeper),
      file_(std::move(file)),
      reads_(mode == OpenMode::Read || mode == OpenMode::Update),
      writes_(mode != OpenMode::Read),
      appends_(mode == OpenMode::Append) {
    ++file_->handles;
}

VolumeFileStream::~VolumeFileStream() {
    // close() has already told the keeper, even if it threw; telling it again would count this
    // handle twice.
    if (closed_) return;
    auto held = keeper_.hold();
    try {
        keeper_.closed(*file_);
    } catch (const Failure&) {
        // Going away: what could not be given back is lost clusters, which CHKDSK finds.
    }
}

std::size_t VolumeFileStream::readSome(char* buffer, std::size_t count) {
    auto held = keeper_.hold();
    if (!reads_) throwHostFailure(EBADF, Service::Read);
    std::uint64_t size = file_->entry.size;
    // The position may lie past the end after a seek or a cut through another handle; the
    // subtraction below would then wrap around.
    if (position_ >= size || count == 0) return 0;
    std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(count, size - position_));
    keeper_.volumeOf(*file_).readChain(file_->chain, position_, buffer, length);
    position_ += length;
    return length;
}

// The caller holds the lock and has checked that writing is allowed. Empty `bytes` with a position
// past the end just extends the file with zeros.
void VolumeFileStream::writeAt(std::uint64_t position, std::string_view bytes) {
    FatVolume& volume = keeper_.volumeOf(*file_);
    std::uint64_t end = position + bytes.size();
    // Checked before any cluster is taken, so a write refused here changes nothing.
    if (end > MostFileBytes) throw Failure(FailureCode::DeviceFault);
    std::size_t before = file_->chain.size();
    keeper_.grow(*file_, end);
    try {
        // A write past the end fills the gap with zeros, as DOS does.
        for (std::uint64_t gap = file_->entry.size; gap < position;) {
            // From size 1000 to position 200000 the gap is 199000 bytes: three blocks of 65536,
            // then one of 2392.
            std::size_t length =
                static_cast<std::size_t>(std::min<std::uint64_t>(ZeroBlock, position - gap));
            volume.writeChain(file_->chain, gap, std::string(length, '\0'));
            gap += length;
        }
        volume.writeChain(file_->chain, position, bytes);
    } catch (...) {
        // The entry's size is still the old one here, so cutting the chain back makes the two
        // agree again.
        keeper_.trim(*file_, before);
        throw;
    }
    if (end > file_->entry.size) file_->entry.size = static_cast<std::uint32_t>(end);
    file_->entry.attributes |= dos_bits::Archive;
    file_->written = true;
    file_->entryChanged = true;
}

void VolumeFileStream::writeAll(std::string_view bytes) {
    auto held = keeper_.hold();
    if (!writes_) throwHostFailure(EBADF, Service::Write);
    // Taken afresh for each write, since another handle may have lengthened the file.
    if (appends_) position_ = file_->entry.size;
    if (bytes.empty()) return;
    writeAt(position_, bytes);
    position_ += bytes.size();
}

std::uint64_t VolumeFileStream::seek(std::int64_t offset, SeekOrigin origin) {
    auto held = keeper_.hold();
    std::int64_t base = origin == SeekOrigin::Start ? 0
                        : origin == SeekOrigin::Current
                            ? static_cast<std::int64_t>(position_)
                            : static_cast<std::int64_t>(file_->entry.size);
    // With a size of 100, -100 from the end gives 0 and -101 is refused. A position past the end
    // is allowed; only a later write fills the gap.
    if (offset < 0 && -offset > base) throwHostFailure(EINVAL, Service::Read);
    position_ = static_cast<std::uint64_t>(base + offset);
    return position_;
}

std::timespec VolumeFileStream::modified() {
    auto held = keeper_.hold();
    return {timeOfDos(file_->entry.modifiedDate, file_->entry.modifiedTime), 0};
}

void VolumeFileStream::setModified(std::timespec time) {
    auto held = keeper_.hold();
    DosStamp stamp = dosOfTime(time.tv_sec);
    file_->entry.modifiedDate = stamp.date;
    file_->entry.modifiedTime = stamp.time;
    file_->timeSet = true;
    file_->entryChanged = true;
}

void VolumeFileStream::sync() {
    auto held = keeper_.hold();
    // Commit comes first, so that the image's sync covers the FAT and entry it wrote.
    keeper_.commit(*file_);
    keeper_.volumeOf(*file_).image().sync();
}

void VolumeFileStream::truncate(std::uint64_t length) {
    auto held = keeper_.hold();
    if (!writes_) throwHostFailure(EBADF, Service::Write);
    if (length < file_->entry.size) {
        keeper_.shrink(*file_, length);
    } else if (length > file_->entry.size) {
        writeAt(length, {});
    }
}

void VolumeFileStream::close() {
    auto held = keeper_.hold();
    if (closed_) return;
    // Set before the commit, so that after a failure neither a second close() nor the destructor
    // goes through this again.
    closed_ = true;
    try {
        keeper_.commit(*file_);
    } catch (...) {
        // The handle is given up even when the commit fails; the commit's failure is then passed
        // on.
        keeper_.closed(*file_);
        throw;
    }
    keeper_.closed(*file_);
}

}  // namespace quorvex::dos::fat

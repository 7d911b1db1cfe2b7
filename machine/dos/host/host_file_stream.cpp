/*
 * Wraps one open host descriptor as a FileStream, turning each failed host call into a
 * throwHostFailure with the service it belongs to. Reads, writes and seeks go straight to the
 * descriptor with no buffer here, so they share its file position. Copying a whole file can be
 * tried as a clone, then in the kernel, and a refusal of either is an ordinary answer that leaves
 * the caller to move the bytes by readSome and writeAll. The stream owns the descriptor until
 * close, or else its destructor, gives it back.
 */
#include "machine/dos/host/host_file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "machine/dos/host/host_location.h"
#include "machine/dos/host_errors.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {

int whenceOf(SeekOrigin origin) {
    switch (origin) {
        case SeekOrigin::Start:
            return SEEK_SET;
        case SeekOrigin::Current:
            return SEEK_CUR;
        case SeekOrigin::End:
            return SEEK_END;
    }
    // Reached only by a value outside the enumeration.
    return SEEK_SET;
}

// The largest transfer one host call is asked for (Linux moves at most this much anyway).
constexpr std::size_t MostPerCall = 0x7ffff000;

// The errors that mean "no in-kernel copy between these two files", not a failed copy.
bool noInKernelCopy(int error) {
    // EBADF belongs here because copy_file_range also gives it for a destination opened for
    // appending.
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == ETXTBSY;
}

OpenedFacts factsOf(const struct stat& status) {
    // The mask keeps the nine permission bits and drops the file type, set-id and sticky bits.
    return {static_cast<std::uint64_t>(status.st_size), status.st_mtim,
            static_cast<std::uint16_t>(status.st_mode & 0777)};
}

class HostFileStream final : public FileStream {
  public:
    HostFileStream(HostCalls& host, int descriptor, const struct stat* opened)
        : host_(host), descriptor_(descriptor) {
        // The facts are copied, so the caller's status need not outlive the constructor.
        if (opened) opened_ = factsOf(*opened);
    }
    ~HostFileStream() override {
        // Any error is dropped here, since a destructor must not throw; call close() first to
        // learn of a failed write.
        if (descriptor_ >= 0) host_.close(descriptor_);
    }

    // May return less than asked for; 0 for a nonzero count is the end of the file.
    std::size_t readSome(char* buffer, std::size_t count) override {
        ssize_t got = host_.read(descriptor_, buffer, std::min(count, MostPerCall));
        if (got < 0) throwHostFailure(errno, Service::Read);
        return static_cast<std::size_t>(got);
    }

    void writeAll(std::string_view bytes) override {
        while (!bytes.empty()) {
            ssize_t written =
                host_.write(descriptor_, bytes.data(), std::min(bytes.size(), MostPerCall));
            if (written < 0) throwHostFailure(errno, Service::Write);
            // A write that moves nothing would loop forever: the disk is full.
            if (written == 0) throwHostFailure(ENOSPC, Service::Write);
            // A short write goes on with the rest: 4 of 10 bytes taken leaves 6 for the next
            // round. After a failure the earlier parts stay written.
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
    }

    std::uint64_t seek(std::int64_t offset, SeekOrigin origin) override {
        off_t result = host_.seek(descriptor_, static_cast<off_t>(offset), whenceOf(origin));
        if (result < 0) throwHostFailure(errno, Service::Read);
        return static_cast<std::uint64_t>(result);
    }

    std::uint64_t size() override { return static_cast<std::uint64_t>(status().st_size); }

    std::timespec modified() override { return status().st_mtim; }

    OpenedFacts opened() override {
        if (opened_) return *opened_;
        // Without a status from the open this asks the host at each call, so the answer follows
        // later changes.
        return factsOf(status());
    }

    void setModified(std::timespec time) override {
        // The access time is left as it is.
        const std::timespec times[2] = {{0, UTIME_OMIT}, time};
        if (host_.setTimesOf(descriptor_, times) != 0) throwHostFailure(errno, Service::Attributes);
    }

    void setPermissions(std::uint16_t bits, std::optional<std::uint16_t> mask) override {
        // Bits 0666 with mask 022 give 0644; without a mask the current umask is taken off
        // instead.
        mode_t mode = static_cast<mode_t>(bits) & 0777 & ~(mask ? mode_t{*mask} : currentUmask());
        if (host_.changeModeOf(descriptor_, mode) != 0 && !cannotHoldPermissions(errno))
            throwHostFailure(errno, Service::Write);
    }

    void sync() override {
        if (host_.sync(descriptor_) != 0) throwHostFailure(errno, Service::Write);
    }

    void truncate(std::uint64_t length) override {
        if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
            host_.truncate(descriptor_, static_cast<off_t>(length)) != 0)
            throwHostFailure(errno, Service::Write);
    }

    int descriptor() const override { return descriptor_; }

    // An open file whose last name was removed has a link count of 0.
    bool named() override { return status().st_nlink > 0; }

    std::optional<std::uint64_t> copyInto(FileStream& destination, std::uint64_t most) override {
        int to = destination.descriptor();
        if (to < 0 || !inKernelCopy_) return std::nullopt;
        // The minimum is taken in 64 bits before narrowing, so a huge `most` is capped, not cut.
        // The caller must repeat until all is copied.
        std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(most, MostPerCall));
        ssize_t copied = host_.copyRange(descriptor_, to, count);
        if (copied >= 0) return static_cast<std::uint64_t>(copied);
        int error = errno;
        if (noInKernelCopy(error)) {
            // Holds for every later destination of this stream too, not just this one.
            inKernelCopy_ = false;  // blocks from here on
            return std::nullopt;
        }
        // A full disk is the destination's failure; the rest are the source's.
        throwHostFailure(error, error == ENOSPC || error == EDQUOT || error == EFBIG
                                    ? Service::Write
                                    : Service::Read);
    }

    bool cloneInto(FileStream& destination) override {
        int to = destination.descriptor();
        if (to < 0 || !clone_) return false;
        if (host_.clone(descriptor_, to) == 0) return true;
        int error = errno;
        // Has its own flag, so a refused clone still lets copyInto try.
        if (noInKernelCopy(error) || error == EPERM) {
            clone_ = false;
            return false;
        }
        throwHostFailure(error,
                         error == ENOSPC || error == EDQUOT ? Service::Write : Service::Read);
    }

    void close() override {
        int descriptor = descriptor_;
        // Cleared before the call, so that a throw below cannot lead the destructor to close the
        // same number again, which may by then belong to another file.
        descriptor_ = -1;
        // EINTR from close still closed the file, and the bytes were handed over.
        if (host_.close(descriptor) != 0 && errno != EINTR) throwHostFailure(errno, Service::Write);
    }

  private:
    struct stat status() {
        struct stat result {};
        if (host_.statusOf(descriptor_, result) != 0) throwHostFailure(errno, Service::Read);
        return result;
    }

    HostCalls& host_;
    int descriptor_;                     // owned; -1 once closed
    bool inKernelCopy_ = true;           // the host has not yet refused copy_file_range here
    bool clone_ = true;                  // nor a clone
    std::optional<OpenedFacts> opened_;  // as the open found the file
};

}  // namespace

std::unique_ptr<FileStream> hostFileStream(HostCalls& host, int descriptor,
                                           const struct stat* opened) {
    return std::make_unique<HostFileStream>(host, descriptor, opened);
}

}  // namespace quorvex::dos

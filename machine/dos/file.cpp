#include "machine/dos/file.h"

#include <algorithm>
#include <vector>

#include "machine/dos/host/host_location.h"
#include "machine/failure.h"

namespace quorvex::dos {

namespace {
// The block a copy moves at a time when the host cannot copy in the kernel.
constexpr std::size_t CopyBlock = 1024 * 1024;
}  // namespace

File::File(std::unique_ptr<FileStream> stream) : stream_(std::move(stream)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        try {
            close();
        } catch (const Failure&) {
            // The file being replaced had its chance to report through close().
        }
        stream_ = std::move(other.stream_);
    }
    return *this;
}

File::~File() {
    try {
        close();
    } catch (const Failure&) {
        // Closing on the way out of a failure: the first failure is the one reported.
    }
}

FileStream& File::stream() {
    if (!stream_) throw Failure(FailureCode::IllegalFunctionCall);
    return *stream_;
}

std::size_t File::read(char* buffer, std::size_t count) {
    FileStream& from = stream();
    std::size_t done = 0;
    while (done < count) {
        std::size_t got = from.readSome(buffer + done, count - done);
        if (got == 0) break;
        done += got;
    }
    return done;
}

std::string File::read(std::size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(read(bytes.data(), count));
    return bytes;
}

void File::write(std::string_view bytes) {
    stream().writeAll(bytes);
}

std::uint64_t File::seek(std::int64_t offset, SeekOrigin origin) {
    return stream().seek(offset, origin);
}

std::uint64_t File::position() {
    return stream().seek(0, SeekOrigin::Current);
}

std::uint64_t File::size() {
    return stream().size();
}

std::timespec File::modified() {
    return stream().modified();
}

OpenedFacts File::opened() {
    return stream().opened();
}

void File::setPermissions(std::uint16_t bits, std::optional<std::uint16_t> mask) {
    stream().setPermissions(bits, mask);
}

std::uint16_t creationMask() {
    return static_cast<std::uint16_t>(currentUmask() & 0777);
}

void File::setModified(std::timespec time) {
    stream().setModified(time);
}

bool File::named() {
    return stream().named();
}

void File::sync() {
    stream().sync();
}

void File::truncate(std::uint64_t length) {
    stream().truncate(length);
}

std::uint64_t File::copyTo(File& destination, std::uint64_t most) {
    FileStream& from = stream();
    FileStream& to = destination.stream();
    if (std::optional<std::uint64_t> copied = from.copyInto(to, most)) return *copied;
    // One block for every copy of the thread, never cleared: each copy fills what it uses.
    thread_local std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(CopyBlock);
    std::size_t got =
        read(block.get(), static_cast<std::size_t>(std::min<std::uint64_t>(most, CopyBlock)));
    to.writeAll(std::string_view(block.get(), got));
    return got;
}

bool File::cloneTo(File& destination) {
    return stream().cloneInto(destination.stream());
}

void File::close() {
    if (!stream_) return;
    std::unique_ptr<FileStream> closing = std::move(stream_);
    closing->close();
}

}  // namespace quorvex::dos

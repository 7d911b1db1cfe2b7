/*
 * Owns one directory descriptor and reads the raw entries of the directory through it. A host
 * refusal comes back as an empty or false result with the reason in errno, or is thrown as a
 * directory failure, depending on the call used. Moving hands the descriptor over and leaves -1
 * behind, so a single object closes it. The status is asked once and then kept, so later changes
 * to the directory do not show in it.
 */
#include "machine/dos/host/host_directory.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "machine/dos/host_errors.h"

namespace quorvex::dos {

namespace {

// As much as the C library reads at a time.
constexpr std::size_t ReadSize = 32 * 1024;

}  // namespace

std::optional<HostDirectory> HostDirectory::open(HostCalls& host, int parent, const char* name,
                                                 Follow follow) {
    int descriptor = host.openDirectory(parent, name, follow);
    if (descriptor < 0) return std::nullopt;
    return HostDirectory(host, descriptor);
}

HostDirectory HostDirectory::opened(HostCalls& host, int parent, const char* name, Follow follow) {
    std::optional<HostDirectory> directory = open(host, parent, name, follow);
    if (!directory) throwHostFailure(errno, Service::Directory);
    return std::move(*directory);
}

HostDirectory::HostDirectory(HostDirectory&& other) noexcept
    : host_(other.host_),
      descriptor_(std::exchange(other.descriptor_, -1)),
      status_(other.status_),
      read_(other.read_) {}

HostDirectory& HostDirectory::operator=(HostDirectory&& other) noexcept {
    // Without this test an object moved onto itself would close its own descriptor; any other
    // target must close what it holds first, or that descriptor would leak.
    if (this != &other) {
        close();
        host_ = other.host_;
        descriptor_ = std::exchange(other.descriptor_, -1);
        status_ = other.status_;
        read_ = other.read_;
    }
    return *this;
}

HostDirectory::~HostDirectory() {
    close();
}

void HostDirectory::close() {
    if (descriptor_ >= 0) host_->closeDirectory(descriptor_);
    descriptor_ = -1;
}

const struct stat& HostDirectory::status() {
    if (!status_) {
        struct stat own {};
        if (host_->statusOf(descriptor_, own) != 0) throwHostFailure(errno, Service::Directory);
        status_ = own;
    }
    return *status_;
}

bool HostDirectory::readNames(HostNames& read) {
    // A full read leaves the descriptor's position at the end, so the next one rewinds. The mark
    // is set before reading, so a read that failed halfway starts over as well.
    if (read_ && host_->seek(descriptor_, 0, SEEK_SET) != 0) return false;
    read_ = true;
    alignas(dirent64) char buffer[ReadSize];
    for (;;) {
        ssize_t filled = host_->readDirectory(descriptor_, buffer, sizeof buffer);
        if (filled < 0) return false;
        if (filled == 0) return true;
        for (ssize_t at = 0; at < filled;) {
            dirent64 entry;
            // The record's fixed part; the name follows it, ended by a NUL.
            std::memcpy(&entry, buffer + at, offsetof(dirent64, d_name));
            std::string_view name(buffer + at + offsetof(dirent64, d_name));
            // Steps by the record's own length, as records vary with their names. It must come
            // before the skip below, or "." would be read forever.
            at += entry.d_reclen;
            if (name == "." || name == "..") continue;
            read.names.push_back(name);
            read.types.push_back(entry.d_type);
        }
    }
}

void HostDirectory::readAllNames(HostNames& read) {
    if (!readNames(read)) throwHostFailure(errno, Service::Directory);
}

}  // namespace quorvex::dos

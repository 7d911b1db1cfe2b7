/*
 * Decides why an entry is not unpacked, trying the link test first, then the NUL test, then the
 * path rules, and giving the first reason found. The NUL flags are gathered once at construction;
 * the other tests run at each call.
 */
#include "machine/programs/archive/entry_refusal.h"

#include "machine/programs/archive/entry_path.h"

namespace quorvex::archive {

namespace {
constexpr zip_uint32_t UnixTypeMask = 0170000;
constexpr zip_uint32_t UnixSymbolicLink = 0120000;
}  // namespace

std::optional<zip_uint32_t> unixModeOf(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0 ||
        system != ZIP_OPSYS_UNIX)
        return std::nullopt;
    // The mode sits in the upper 16 bits: 0xA1FF0000 gives 0120777, whose type bits 0120000 mark a
    // symbolic link.
    return attributes >> 16;
}

bool isSymbolicLink(zip_t* zip, zip_uint64_t index) {
    std::optional<zip_uint32_t> mode = unixModeOf(zip, index);
    return mode && (*mode & UnixTypeMask) == UnixSymbolicLink;
}

EntryRefusals::EntryRefusals(zip_t* zip, const ReadAt& readAt, std::uint64_t archiveSize)
    : zip_(zip) {
    // libzip numbers the entries in the central directory's order. Records that cannot be
    // read leave the names to libzip's own reading.
    readCentralDirectory(readAt, archiveSize, [&](const CentralRecord& record) {
        nulInName_.push_back(record.name.find('\0') != std::string_view::npos);
        return true;
    });
}

std::string EntryRefusals::of(zip_uint64_t index, const std::string& name) const {
    if (isSymbolicLink(zip_, index)) return "symbolic links are not unpacked";
    // The list may be shorter than the archive when its records could not be read, hence the
    // bounds test.
    if (index < nulInName_.size() && nulInName_[index]) return "has a NUL in its name";
    return entryPathOf(name).refusal;
}

}  // namespace quorvex::archive

/*
 * Turns the drive mapping text into a table of 26 optional mappings, indexed by letter with A as
 * 0. parseDriveConfig starts from the defaults, cuts the text at semicolons and lets mappingOf
 * fill one slot per entry. Helpers that can refuse an entry receive all of it beside the part they
 * work on, so that reject can quote it. The first bad entry throws, so a caller gets a complete
 * table or none.
 */
#include "machine/dos/drive_config.h"

#include <string>
#include <system_error>

#include "machine/ascii.h"

namespace quorvex::dos {

namespace {

constexpr std::string_view RemovablePrefix = "removable:", ImagePrefix = "image:",
                           PartitionPrefix = "partition:";
// More than four primary partitions and the logical ones any disk tool makes.
constexpr int MostPartition = 4 + 128;

// substr stops at the end of the text, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

[[noreturn]] void reject(std::string_view entry, std::string_view reason) {
    throw DriveConfigError("QUORVEX_DRIVES: \"" + std::string(entry) + "\" " + std::string(reason));
}

// Either case is taken: d and D both give 3. Refusing Z keeps slot 25 for the system drive.
int driveIndex(std::string_view entry, char letter) {
    letter = asciiUpper(letter);
    if (letter < 'A' || letter > 'Z') reject(entry, "does not name a drive letter A to Y");
    if (letter == 'Z') reject(entry, "maps Z:, which is the system drive");
    return letter - 'A';
}

// Serves image files as well. The path is tidied as text, without asking the host: ../games under
// /home/dos becomes /home/games whether or not that exists.
std::filesystem::path hostDirectory(std::string_view text,
                                    const std::filesystem::path& startDirectory) {
    std::filesystem::path path(text);
    if (path.is_relative()) path = startDirectory / path;
    return path.lexically_normal();
}

// "N:PATH" after "partition:": the number, the rest left in `target`.
int partitionOf(std::string_view entry, std::string_view& target) {
    std::size_t colon = target.find(':');
    std::string_view digits = target.substr(0, colon);
    // The limit of three digits keeps std::stoi from overflowing; 999 gets past it and is then
    // refused by the range check, whose top is 132.
    if (colon == std::string_view::npos || digits.empty() || digits.size() > 3 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        reject(entry, "has no partition number and \":\" after \"partition:\"");
    int number = std::stoi(std::string(digits));
    if (number < 1 || number > MostPartition)
        reject(entry, "names partition " + std::to_string(number) + ", not one of 1 to " +
                          std::to_string(MostPartition));
    // Only the first colon ends the number: 5:C:/disk.img gives partition 5 and leaves
    // C:/disk.img.
    target = target.substr(colon + 1);
    return number;
}

DriveMapping mappingOf(std::string_view entry, int drive, std::string_view target,
                       const std::filesystem::path& startDirectory) {
    DriveMapping mapping;
    // Prefixes are tried before the text is taken for a directory, so a directory whose own name
    // begins with one must be written another way, such as ./image:old.
    if (startsWith(target, PartitionPrefix)) {
        target = target.substr(PartitionPrefix.size());
        mapping.partition = partitionOf(entry, target);
        if (target.empty()) reject(entry, "has no image file after the partition number");
        mapping.disk = DriveMapping::Disk::Image;
        mapping.kind = drive <= 1 ? DriveMapping::Kind::Removable : DriveMapping::Kind::Fixed;
        mapping.hostPath = hostDirectory(target, startDirectory);
        return mapping;
    }
    if (startsWith(target, ImagePrefix)) {
        // A missing image is a drive with no disk in it, whatever its letter.
        mapping.disk = DriveMapping::Disk::Image;
        mapping.kind = drive <= 1 ? DriveMapping::Kind::Removable : DriveMapping::Kind::Fixed;
        target = target.substr(ImagePrefix.size());
        if (target.empty()) reject(entry, "has no image file after \"image:\"");
        mapping.hostPath = hostDirectory(target, startDirectory);
        return mapping;
    }
    if (startsWith(target, RemovablePrefix)) {
        mapping.kind = DriveMapping::Kind::Removable;
        target = target.substr(RemovablePrefix.size());
    }
    if (target.empty()) reject(entry, "has no host directory after \"=\"");
    mapping.hostPath = hostDirectory(target, startDirectory);
    // Given an error code, is_directory returns false instead of throwing, so a path that cannot
    // be examined is rejected like a missing one.
    std::error_code error;
    // A removable drive without its directory is a drive with no disk in it.
    if (mapping.kind == DriveMapping::Kind::Fixed &&
        !std::filesystem::is_directory(mapping.hostPath, error))
        reject(entry, "names " + mapping.hostPath.string() + ", which is not a directory");
    return mapping;
}

}  // namespace

DriveConfig defaultDriveConfig(const std::filesystem::path& startDirectory) {
    DriveConfig config;
    config[0] = DriveMapping{DriveMapping::Kind::Removable, {}};
    config[1] = DriveMapping{DriveMapping::Kind::Removable, {}};
    config[DriveC] = DriveMapping{DriveMapping::Kind::Fixed, startDirectory};
    config[DriveZ] = DriveMapping{DriveMapping::Kind::System, {}};
    return config;
}

DriveConfig parseDriveConfig(std::string_view quorvexDrives,
                             const std::filesystem::path& startDirectory) {
    DriveConfig config = defaultDriveConfig(startDirectory);
    // Marks the letters named in the text, not those filled by default: one C= entry may replace
    // the default C:, a second is rejected.
    std::array<bool, 26> mapped{};
    std::size_t start = 0;
    // With <=, an empty text or one ending in a semicolon gets a last pass with an empty entry,
    // which is skipped. After the last entry start is size + 1, which ends the loop.
    while (start <= quorvexDrives.size()) {
        std::size_t end = quorvexDrives.find(';', start);
        if (end == std::string_view::npos) end = quorvexDrives.size();
        std::string entry = trimmed(quorvexDrives.substr(start, end - start));
        start = end + 1;
        if (entry.empty()) continue;
        if (entry.size() < 2 || entry[1] != '=') reject(entry, "is not of the form X=PATH");
        int drive = driveIndex(entry, entry[0]);
        if (mapped[drive]) reject(entry, "maps a drive letter that is already mapped");
        mapped[drive] = true;
        config[drive] = mappingOf(entry, drive, trimmed(entry.substr(2)), startDirectory);
    }
    return config;
}

}  // namespace quorvex::dos

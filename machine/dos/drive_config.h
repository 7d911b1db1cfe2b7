#pragma once
// Which host directory stands behind each drive letter.
// Default: C: is the directory Quorvex was started in; A: and B: are removable drives with no
// disk (not ready); Z: is the system drive with the stand-in programs. QUORVEX_DRIVES maps
// more, C: included: entries separated by ";", each "X=PATH" for a fixed drive,
// "X=removable:PATH" for a removable one, "X=image:PATH" for a FAT disk image (removable on
// A: and B:, the diskette drives; fixed elsewhere), which is not ready while the file is
// missing, or "X=partition:N:PATH" for partition N of a partitioned image (1 to 4 primary, 5 on
// logical), the number first so that the path may hold any character.
#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace quorvex::dos {

inline constexpr int DriveA = 0, DriveC = 2, DriveZ = 25;

struct DriveMapping {
    enum class Kind { Fixed, Removable, System };
    enum class Disk {
        Directory,  // the drive's files are the host directory's
        Image,      // the drive's disk is the FAT image file at hostPath
    };
    Kind kind = Kind::Fixed;
    // Empty for the system drive, and for a removable drive with no disk in it.
    std::filesystem::path hostPath;
    Disk disk = Disk::Directory;
    // Of a partitioned image, the partition that is the drive: 1 to 4 the primary ones, 5 on
    // the logical ones; 0 the image's own volume, or else its first FAT partition.
    int partition = 0;
    bool operator==(const DriveMapping&) const = default;
};

using DriveConfig = std::array<std::optional<DriveMapping>, 26>;

// The message names the entry at fault, e.g. `QUORVEX_DRIVES: "Q" is not of the form X=PATH`.
struct DriveConfigError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

DriveConfig defaultDriveConfig(const std::filesystem::path& startDirectory);
// The default with QUORVEX_DRIVES applied on top; an empty text changes nothing.
DriveConfig parseDriveConfig(std::string_view quorvexDrives,
                             const std::filesystem::path& startDirectory);

}  // namespace quorvex::dos

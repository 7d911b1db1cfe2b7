#pragma once
// One drive of the table: a host directory (fixed or removable) or the system drive.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/dos/drive_config.h"

namespace quorvex::dos {

class Drive {
  public:
    virtual ~Drive() = default;
    virtual DriveMapping::Kind kind() const = 0;
    virtual bool ready() const = 0;
    virtual std::string label() const = 0;  // empty: no label
    virtual std::uint32_t serial() const = 0;
    virtual DiskSpace space() const = 0;  // 71 when not ready

    // The current directory, as short names from the root.
    std::vector<std::string> currentDirectory;
};

// A host directory. A removable drive is not ready while its directory is missing, checked at
// every access so a disk "inserted" later is seen.
class HostDrive : public Drive {
  public:
    HostDrive(DriveMapping::Kind kind, std::filesystem::path hostPath);
    DriveMapping::Kind kind() const override { return kind_; }
    bool ready() const override;
    std::string label() const override { return {}; }
    std::uint32_t serial() const override { return serial_; }
    DiskSpace space() const override;
    // The host directory behind the root; 71 when not ready.
    const std::filesystem::path& root() const;

  private:
    DriveMapping::Kind kind_;         // fixed or removable
    std::filesystem::path hostPath_;  // empty: a removable drive with no disk
    std::uint32_t serial_;            // derived from the host path, never 0
};

// The read-only drive holding the stand-in programs as small files in its root.
class SystemDrive : public Drive {
  public:
    explicit SystemDrive(std::vector<std::string> fileNames);
    DriveMapping::Kind kind() const override { return DriveMapping::Kind::System; }
    bool ready() const override { return true; }
    std::string label() const override { return "SYSTEM"; }
    std::uint32_t serial() const override { return 0; }
    DiskSpace space() const override;

    const std::vector<DirectoryEntry>& entries() const { return entries_; }  // sorted by name
    const DirectoryEntry* find(std::string_view name) const;                 // case-insensitive
    // The bytes a program reads from the file.
    static std::string content(std::string_view fileName);

  private:
    std::vector<DirectoryEntry> entries_;  // one per stand-in program, sorted by name
};

// The drive as its kind, or null.
const HostDrive* asHostDrive(const Drive& drive);
const SystemDrive* asSystemDrive(const Drive& drive);

std::uint32_t serialOfHostPath(const std::filesystem::path& hostPath);

}  // namespace quorvex::dos

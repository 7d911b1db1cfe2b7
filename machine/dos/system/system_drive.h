#pragma once
// The read-only drive holding the stand-in programs as small files in its root.
#include <string>
#include <string_view>
#include <vector>

#include "machine/dos/drive.h"

namespace quorvex::dos {

class SystemDrive final : public Drive {
  public:
    explicit SystemDrive(std::vector<std::string> fileNames);
    DriveMapping::Kind kind() const override { return DriveMapping::Kind::System; }
    bool ready() const override { return true; }
    std::string label() const override { return "SYSTEM"; }
    std::uint32_t serial() const override { return 0; }
    DiskSpace space() const override;

    Components directory(const Components& path) const override;
    std::optional<DirectoryEntry> stat(const Components& path) const override;
    std::filesystem::path hostPath(const Components& path) const override;
    std::optional<HostIdentity> identity(const Components&) const override { return {}; }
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

    // The bytes a program reads from the file.
    static std::string content(std::string_view fileName);

  private:
    const DirectoryEntry* find(std::string_view name) const;  // case-insensitive
    std::vector<DirectoryEntry> entries_;  // one per stand-in program, sorted by name
};

}  // namespace quorvex::dos

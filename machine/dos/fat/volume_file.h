#pragma once
// The stream of an open file of a FAT image: its bytes through its chain, its size and time
// from its entry, kept by the drive it lies on.
#include <memory>

#include "machine/dos/fat/open_entry.h"
#include "machine/dos/file.h"
#include "machine/dos/service_options.h"

namespace quorvex::dos::fat {

class VolumeFileStream final : public FileStream {
  public:
    VolumeFileStream(FileKeeper& keeper, std::shared_ptr<OpenEntry> file, OpenMode mode);
    ~VolumeFileStream() override;

    std::size_t readSome(char* buffer, std::size_t count) override;
    void writeAll(std::string_view bytes) override;
    std::uint64_t seek(std::int64_t offset, SeekOrigin origin) override;
    std::uint64_t size() override {
        auto held = keeper_.hold();
        return file_->entry.size;
    }
    std::timespec modified() override;
    void setModified(std::timespec time) override;
    void sync() override;
    void truncate(std::uint64_t length) override;
    bool named() override {
        auto held = keeper_.hold();
        return !file_->removed;
    }
    void close() override;

    // The file, for the drive that names it.
    const std::shared_ptr<OpenEntry>& file() const { return file_; }
    FileKeeper& keeper() const { return keeper_; }

  private:
    void writeAt(std::uint64_t position, std::string_view bytes);

    FileKeeper& keeper_;
    std::shared_ptr<OpenEntry> file_;
    bool reads_, writes_, appends_;
    std::uint64_t position_ = 0;
    bool closed_ = false;
};

}  // namespace quorvex::dos::fat

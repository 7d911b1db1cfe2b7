// A directory of an image drive held for many files (a copy of many files): while one is held,
// the image stays locked and looked at once, as if the whole copy were one service, so each
// file costs no look at the image, no lock taken and given back, and no wait for the disk.
#include "machine/dos/fat/image_drive.h"

namespace quorvex::dos::fat {

class ImageDrive::Hold final : public HeldDirectory {
  public:
    Hold(ImageDrive& drive, std::unique_ptr<HeldDirectory> held)
        : drive_(drive), held_(std::move(held)) {
        std::lock_guard<std::recursive_mutex> guard(drive_.lock_);
        ++drive_.holds_;
    }
    ~Hold() override {
        std::lock_guard<std::recursive_mutex> guard(drive_.lock_);
        if (--drive_.holds_ == 0 && drive_.depth_ == 0) drive_.releaseIfIdle();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    std::optional<DirectoryEntry> stat(std::string_view name, AttributeDetail detail) override {
        return held_->stat(name, detail);
    }
    File openListed(const DirectoryEntry& entry) override { return held_->openListed(entry); }
    std::unique_ptr<PendingFile> openPendingFile(std::string_view name,
                                                 ExistingFile existing) override {
        return held_->openPendingFile(name, existing);
    }
    void makeDirectory(std::string_view name) override { held_->makeDirectory(name); }
    std::unique_ptr<HeldDirectory> holdDirectory(std::string_view name) override {
        return held_->holdDirectory(name);
    }

  private:
    ImageDrive& drive_;
    std::unique_ptr<HeldDirectory> held_;  // each file reached by its path from the root
};

std::unique_ptr<HeldDirectory> ImageDrive::holdDirectory(const Components& path) {
    return std::make_unique<Hold>(*this, Drive::holdDirectory(path));
}

}  // namespace quorvex::dos::fat

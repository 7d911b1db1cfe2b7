#include "machine/dos/system/system_file.h"

#include <algorithm>
#include <cstdint>

#include "machine/failure.h"

namespace quorvex::dos {

namespace {

class MemoryFileStream final : public FileStream {
  public:
    MemoryFileStream(std::string bytes, std::timespec modified)
        : bytes_(std::move(bytes)), modified_(modified) {}

    std::size_t readSome(char* buffer, std::size_t count) override {
        std::size_t taken =
            position_ < bytes_.size() ? std::min(count, bytes_.size() - position_) : 0;
        std::copy_n(bytes_.data() + position_, taken, buffer);
        position_ += taken;
        return taken;
    }
    void writeAll(std::string_view) override { throw Failure(FailureCode::PathFileAccessError); }
    std::uint64_t seek(std::int64_t offset, SeekOrigin origin) override {
        std::int64_t base = origin == SeekOrigin::Start ? 0
                            : origin == SeekOrigin::Current
                                ? static_cast<std::int64_t>(position_)
                                : static_cast<std::int64_t>(bytes_.size());
        if (base + offset < 0) throw Failure(FailureCode::IllegalFunctionCall);
        position_ = static_cast<std::size_t>(base + offset);
        return position_;
    }
    std::uint64_t size() override { return bytes_.size(); }
    std::timespec modified() override { return modified_; }
    void setModified(std::timespec) override { throw Failure(FailureCode::PathFileAccessError); }
    void sync() override {}
    void truncate(std::uint64_t) override { throw Failure(FailureCode::PathFileAccessError); }
    void close() override {}

  private:
    std::string bytes_;
    std::size_t position_ = 0;  // the next byte to read
    std::timespec modified_;
};

}  // namespace

std::unique_ptr<FileStream> memoryFileStream(std::string bytes, std::timespec modified) {
    return std::make_unique<MemoryFileStream>(std::move(bytes), modified);
}

}  // namespace quorvex::dos

#pragma once
// Names held end to end in blocks, each found by where it starts: a directory of a million
// names takes little more than the bytes of its names, and growing never copies them. Each
// name is followed by a NUL, so it can be handed to the host as it is.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace quorvex::dos {

class NameList {
  public:
    std::size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    std::string_view operator[](std::size_t index) const {
        std::uint32_t start = starts_[index];
        return std::string_view(blocks_[start / BlockBytes].get() + start % BlockBytes,
                                lengths_[index]);
    }
    // The name ended by its NUL.
    const char* c_str(std::size_t index) const {
        std::uint32_t start = starts_[index];
        return blocks_[start / BlockBytes].get() + start % BlockBytes;
    }
    void push_back(std::string_view name);
    // The memory the names hold.
    std::size_t bytes() const;

  private:
    static constexpr std::uint32_t BlockBytes = 64 * 1024;  // more than any host name

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::uint32_t used_ = BlockBytes;    // of the last block
    std::vector<std::uint32_t> starts_;  // block * BlockBytes + the offset in it
    std::vector<std::uint16_t> lengths_;
};

inline void NameList::push_back(std::string_view name) {
    if (name.size() + 1 > BlockBytes - used_) {
        blocks_.push_back(std::unique_ptr<char[]>(new char[BlockBytes]));
        used_ = 0;
    }
    char* into = blocks_.back().get() + used_;
    name.copy(into, name.size());
    into[name.size()] = '\0';
    starts_.push_back(static_cast<std::uint32_t>((blocks_.size() - 1) * BlockBytes + used_));
    lengths_.push_back(static_cast<std::uint16_t>(name.size()));
    used_ += static_cast<std::uint32_t>(name.size() + 1);
}

inline std::size_t NameList::bytes() const {
    return blocks_.size() * BlockBytes + starts_.capacity() * sizeof(std::uint32_t) +
           lengths_.capacity() * sizeof(std::uint16_t);
}

}  // namespace quorvex::dos

#pragma once
// DOS's memory arena: conventional memory as a chain of blocks, each led by its control block
// in the paragraph before it ("M" when another follows, "Z" for the last; the owner's PSP,
// 0 when free; the size in paragraphs; the owner's name). The chain lives in the program's
// memory, where programs read it and may damage it: every walk checks it.
#include <cstdint>
#include <string_view>

#include "machine/dos/kernel/dos_error.h"
#include "machine/pc/cpu/address_space.h"

namespace quorvex::dos::kernel {

// How 48h picks a free block (58h sets it).
enum class FitStrategy : std::uint8_t { First = 0, Best = 1, Last = 2 };

// A request the arena could not meet: the error, and the most it could give (for BX).
struct ArenaFailure {
    DosError error;
    std::uint16_t available = 0;
};

class MemoryArena {
  public:
    static constexpr std::uint16_t DosOwner = 0x0008;

    explicit MemoryArena(pc::AddressSpace& memory) : memory_(memory) {}

    // One free block from the control block at `first` up to the segment `end`.
    void format(std::uint16_t first, std::uint16_t end);
    std::uint16_t first() const { return first_; }

    // A block of `paragraphs` for `owner`: the segment after its control block.
    std::uint16_t allocate(std::uint16_t paragraphs, std::uint16_t owner);
    void release(std::uint16_t segment);
    // Grows or shrinks the block at `segment` in place.
    void resize(std::uint16_t segment, std::uint16_t paragraphs);
    std::uint16_t largestFree();
    void releaseOwnedBy(std::uint16_t owner);
    std::uint16_t sizeOf(std::uint16_t segment) const;
    // The owner's name in the block's control block: up to 8 characters.
    void name(std::uint16_t segment, std::string_view name);
    void setOwner(std::uint16_t segment, std::uint16_t owner);

    FitStrategy strategy = FitStrategy::First;

  private:
    struct Block {
        std::uint16_t control;
        bool last;
        std::uint16_t owner;
        std::uint16_t size;
        std::uint16_t segment() const { return static_cast<std::uint16_t>(control + 1); }
        std::uint32_t end() const { return std::uint32_t{control} + 1 + size; }
    };
    Block blockAt(std::uint16_t control) const;  // ArenaDestroyed when no control block
    void write(const Block& block);
    // The block after `block`; ArenaDestroyed when the chain runs out of conventional memory.
    Block next(const Block& block) const;
    Block find(std::uint16_t segment) const;  // InvalidBlock when not in the chain
    void mergeFree();                         // joins each free block with free ones after it
    void split(Block& block, std::uint16_t paragraphs);

    pc::AddressSpace& memory_;
    std::uint16_t first_ = 0;
    std::uint16_t end_ = 0;
};

}  // namespace quorvex::dos::kernel

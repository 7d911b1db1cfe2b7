/*
 * Keeps a chain of memory blocks inside the emulated memory itself, each headed by a control
 * paragraph just below its data. The chain has no copy elsewhere: operations walk it from first_,
 * so a walk that meets an overwritten mark throws ArenaDestroyed. Owner 0 means free. Allocation
 * joins free neighbours, picks a block by strategy and splits off the surplus, while release only
 * clears the owner. format must come before any walk.
 */
#include "machine/dos/kernel/memory_arena.h"

#include <algorithm>
#include <optional>

namespace quorvex::dos::kernel {

namespace {
// The mark in a control block's first byte; any other value there counts as a broken chain.
constexpr std::uint8_t MoreFollow = 'M';
constexpr std::uint8_t LastBlock = 'Z';
}  // namespace

void MemoryArena::format(std::uint16_t first, std::uint16_t end) {
    first_ = first;
    end_ = end;
    // One free block covers it all, less its own control paragraph: 0100h to A000h gives 9EFFh
    // paragraphs.
    write({first, true, 0, static_cast<std::uint16_t>(end - first - 1)});
}

MemoryArena::Block MemoryArena::blockAt(std::uint16_t control) const {
    std::uint8_t kind = memory_.read8(control, 0);
    if (kind != MoreFollow && kind != LastBlock) throw ArenaFailure{DosError::ArenaDestroyed};
    return {control, kind == LastBlock, memory_.read16(control, 1), memory_.read16(control, 3)};
}

// Touches only the first five bytes, so a name stored at byte 8 survives.
void MemoryArena::write(const Block& block) {
    memory_.write8(block.control, 0, block.last ? LastBlock : MoreFollow);
    memory_.write16(block.control, 1, block.owner);
    memory_.write16(block.control, 3, block.size);
}

MemoryArena::Block MemoryArena::next(const Block& block) const {
    // A block not marked last must end below the arena's end, or its size is damaged.
    if (block.last || block.end() >= end_) throw ArenaFailure{DosError::ArenaDestroyed};
    return blockAt(static_cast<std::uint16_t>(block.end()));
}

// Matches only the exact start of a block's data, whether the block is free or owned.
MemoryArena::Block MemoryArena::find(std::uint16_t segment) const {
    for (Block block = blockAt(first_);; block = next(block)) {
        if (block.segment() == segment) return block;
        if (block.last) throw ArenaFailure{DosError::InvalidBlock};
    }
}

void MemoryArena::mergeFree() {
    for (Block block = blockAt(first_); !block.last;) {
        Block after = next(block);
        if (block.owner == 0 && after.owner == 0) {
            // The swallowed control paragraph is gained: 10h and 20h make 31h. The walk stays on
            // this block, so a longer free run collapses into one.
            block.size = static_cast<std::uint16_t>(block.size + after.size + 1);
            block.last = after.last;
            write(block);
        } else {
            block = after;
        }
    }
}

void MemoryArena::split(Block& block, std::uint16_t paragraphs) {
    if (block.size <= paragraphs) return;
    // The rest pays for its own control paragraph: 50h cut to 20h leaves 2Fh, and a surplus of one
    // paragraph leaves a free block of size 0.
    Block rest{static_cast<std::uint16_t>(block.control + 1 + paragraphs), block.last, 0,
               static_cast<std::uint16_t>(block.size - paragraphs - 1)};
    block.size = paragraphs;
    block.last = false;
    write(rest);
    write(block);
}

std::uint16_t MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t owner) {
    mergeFree();
    std::optional<Block> chosen;
    std::uint16_t largest = 0;
    for (Block block = blockAt(first_);; block = next(block)) {
        if (block.owner == 0) {
            largest = std::max(largest, block.size);
            bool fits = block.size >= paragraphs;
            // Last takes each later fit and ends with the highest; Best changes only for a
            // strictly smaller one, so the lower wins a tie.
            if (fits && (!chosen || strategy == FitStrategy::Last ||
                         (strategy == FitStrategy::Best && block.size < chosen->size)))
                chosen = block;
            if (fits && strategy == FitStrategy::First) break;
        }
        if (block.last) break;
    }
    // The largest free size travels with the failure; serveDos returns it in BX.
    if (!chosen) throw ArenaFailure{DosError::NotEnoughMemory, largest};
    Block block = *chosen;
    // To take 20h from a block of 50h, the lower part is cut to 2Fh, which leaves exactly 20h
    // above the new control paragraph.
    if (strategy == FitStrategy::Last && block.size > paragraphs) {
        // The block's top: the free part stays below.
        split(block, static_cast<std::uint16_t>(block.size - paragraphs - 1));
        block = next(block);
    } else {
        split(block, paragraphs);
    }
    block.owner = owner;
    write(block);
    return block.segment();
}

void MemoryArena::release(std::uint16_t segment) {
    Block block = find(segment);
    block.owner = 0;
    write(block);
}

void MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    Block block = find(segment);
    // Free blocks right after it join it first.
    while (!block.last) {
        Block after = next(block);
        if (after.owner != 0) break;
        block.size = static_cast<std::uint16_t>(block.size + after.size + 1);
        block.last = after.last;
    }
    // Nothing has been written yet, so a refused resize leaves the chain as it was.
    if (paragraphs > block.size) throw ArenaFailure{DosError::NotEnoughMemory, block.size};
    // Needed before the split, which writes nothing when the size already matches.
    write(block);
    split(block, paragraphs);
}

// Joins free neighbours first, so the answer is what allocate could really give; 0 when nothing is
// free.
std::uint16_t MemoryArena::largestFree() {
    mergeFree();
    std::uint16_t largest = 0;
    for (Block block = blockAt(first_);; block = next(block)) {
        if (block.owner == 0) largest = std::max(largest, block.size);
        if (block.last) return largest;
    }
}

// A program's blocks carry its PSP as owner, so its environment goes with it.
void MemoryArena::releaseOwnedBy(std::uint16_t owner) {
    for (Block block = blockAt(first_);; block = next(block)) {
        if (block.owner == owner) {
            block.owner = 0;
            write(block);
        }
        if (block.last) return;
    }
}

std::uint16_t MemoryArena::sizeOf(std::uint16_t segment) const {
    return find(segment).size;
}

// Lets a PSP's block own itself, since its segment is known only after allocation.
void MemoryArena::setOwner(std::uint16_t segment, std::uint16_t owner) {
    Block block = find(segment);
    block.owner = owner;
    write(block);
}

void MemoryArena::name(std::uint16_t segment, std::string_view name) {
    std::string bytes(name.substr(0, 8));
    // Shorter names are filled with zero bytes, which overwrite an earlier name fully.
    bytes.resize(8, '\0');
    memory_.writeBytes(static_cast<std::uint16_t>(segment - 1), 8, bytes);
}

}  // namespace quorvex::dos::kernel

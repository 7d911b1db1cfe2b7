#pragma once
// The DOS attribute byte: the bits a FAT entry holds and a host file keeps, and the attributes
// they stand for.
#include <cstdint>

#include "machine/dos/directory_entries.h"

namespace quorvex::dos {

namespace dos_bits {
inline constexpr std::uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeLabel = 0x08,
                              Directory = 0x10, Archive = 0x20;
}  // namespace dos_bits

inline Attributes attributesOfBits(std::uint32_t bits) {
    Attributes attributes;
    attributes.readOnly = bits & dos_bits::ReadOnly;
    attributes.hidden = bits & dos_bits::Hidden;
    attributes.system = bits & dos_bits::System;
    attributes.directory = bits & dos_bits::Directory;
    attributes.archive = bits & dos_bits::Archive;
    return attributes;
}

inline std::uint32_t bitsOfAttributes(const Attributes& attributes) {
    std::uint32_t bits = 0;
    if (attributes.readOnly) bits |= dos_bits::ReadOnly;
    if (attributes.hidden) bits |= dos_bits::Hidden;
    if (attributes.system) bits |= dos_bits::System;
    if (attributes.directory) bits |= dos_bits::Directory;
    if (attributes.archive) bits |= dos_bits::Archive;
    return bits;
}

// `bits` with each attribute the change names set or cleared; bits it does not name are kept.
inline std::uint32_t changedBits(std::uint32_t bits, const AttributeChange& change) {
    auto apply = [&](std::uint32_t bit, std::optional<bool> wanted) {
        if (wanted) bits = *wanted ? bits | bit : bits & ~bit;
    };
    apply(dos_bits::ReadOnly, change.readOnly);
    apply(dos_bits::Hidden, change.hidden);
    apply(dos_bits::System, change.system);
    apply(dos_bits::Archive, change.archive);
    return bits;
}

}  // namespace quorvex::dos

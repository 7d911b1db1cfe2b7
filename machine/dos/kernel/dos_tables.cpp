#include "machine/dos/kernel/dos_tables.h"

#include <string>

namespace quorvex::dos::kernel {

namespace {

std::string bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned value : values) out += static_cast<char>(value);
    return out;
}

// The capital of each character of code page 437 from 80h.
std::uint8_t capitalOf(std::uint8_t character) {
    static constexpr std::uint8_t Pairs[][2] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
        {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
    };
    for (const auto& pair : Pairs)
        if (pair[0] == character) return pair[1];
    return character;
}

}  // namespace

void writeDosTables(pc::AddressSpace& memory, std::uint16_t segment, std::uint16_t firstBlock) {
    using namespace dos_tables;
    // mov ah,cl; int 21h; then the far return turned into the caller's near one:
    // push bp; mov bp,sp; push ax; mov ax,[bp+6]; mov [bp+2],ax; pop ax; pop bp; retf 2
    memory.writeBytes(segment, OldCall,
                      bytes({0x88, 0xCC, 0xCD, 0x21, 0x55, 0x89, 0xE5, 0x50, 0x8B, 0x46, 0x06, 0x89,
                             0x46, 0x02, 0x58, 0x5D, 0xCA, 0x02, 0x00}));
    // cmp al,80h; jb done; push bx; push ds; push cs; pop ds; mov bx,table-80h; xlat;
    // pop ds; pop bx; done: retf
    auto table = static_cast<std::uint16_t>(UpperCase + 2 - 0x80);
    memory.writeBytes(segment, CaseMap,
                      bytes({0x3C, 0x80, 0x72, 0x0A, 0x53, 0x1E, 0x0E, 0x1F, 0xBB,
                             static_cast<unsigned>(table & 0xFF), static_cast<unsigned>(table >> 8),
                             0xD7, 0x1F, 0x5B, 0xCB}));
    for (std::uint16_t at : {UpperCase, FileUpperCase}) {
        memory.write16(segment, at, 0x80);
        for (unsigned character = 0x80; character <= 0xFF; ++character)
            memory.write8(segment, at + 2 + character - 0x80,
                          capitalOf(static_cast<std::uint8_t>(character)));
    }
    // Size; then 01h, the lowest and highest characters a name may hold, 00h, the excluded
    // range, 02h, and the characters never in a name.
    std::string never = ".\"/\\[]:|<>+=;,";
    std::string characters = bytes({0x01, 0x00, 0xFF, 0x00, 0x00, 0x20, 0x02});
    characters += static_cast<char>(never.size());
    characters += never;
    memory.write16(segment, FileCharacters, static_cast<std::uint16_t>(characters.size()));
    memory.writeBytes(segment, FileCharacters + 2, characters);
    memory.write16(segment, Collating, 0x100);
    for (unsigned character = 0; character <= 0xFF; ++character) {
        auto capital = static_cast<std::uint8_t>(character);
        if (capital >= 'a' && capital <= 'z') capital = static_cast<std::uint8_t>(capital - 32);
        if (capital >= 0x80) capital = capitalOf(capital);
        memory.write8(segment, Collating + 2 + character, capital);
    }
    memory.write16(segment, DoubleByte, 0);
    memory.write16(segment, DoubleByte + 2, 0);
    // A block device's header: no next device, the attribute of a disk.
    memory.write32(pc::AddressSpace::linear(segment, DeviceHeader), 0xFFFFFFFF);
    memory.write16(segment, DeviceHeader + 4, 0x0000);
    memory.write8(segment, FixedMedia, 0xF8);
    memory.write8(segment, RemovableMedia, 0xF0);
    memory.write8(segment, InDos, 0);
    // The list of lists: the first control block's segment in the word before it; no drive
    // parameter blocks, open file tables or device chain to follow (FFFF:FFFF); 512-byte
    // sectors; 26 drives.
    memory.write16(segment, ListOfLists - 2u, firstBlock);
    memory.writeBytes(segment, ListOfLists, std::string(ListEnd - ListOfLists, '\0'));
    for (std::uint32_t pointer : {0x00u, 0x04u, 0x08u, 0x0Cu})
        memory.write32(pc::AddressSpace::linear(segment, ListOfLists + pointer), 0xFFFFFFFF);
    memory.write16(segment, ListOfLists + 0x10u, 512);
    memory.write8(segment, ListOfLists + 0x21u, 26);
    // JMP FAR to the old call at 0000:00C0.
    memory.write8(0xC0, 0xEA);
    memory.write16(0xC1, OldCall);
    memory.write16(0xC3, segment);
}

FarPointer oldDosCall() {
    return {0xF01D, 0xFEF0};
}

}  // namespace quorvex::dos::kernel

#pragma once
// Loading a program into memory as DOS does: its environment block, its PSP, and its image.
// A .COM file is loaded whole at PSP:0100h; an MZ .EXE file (a Windows program included: its
// DOS stub) by its header, its image relocated to the load segment; a header that claims more
// than the file holds gets what the file holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/dos/kernel/kernel_state.h"
#include "machine/pc/cpu/registers.h"

namespace quorvex::dos::kernel {

struct ProgramFile {
    bool exe = false;
    std::string image;  // the load image: a .COM file whole, an .EXE file's after its header
    std::uint16_t minimumExtra = 0;  // paragraphs beyond the image
    std::uint16_t maximumExtra = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> relocations;  // offset, segment
    std::uint16_t cs = 0, ip = 0, ss = 0, sp = 0;
};

// Reads the program file at `path` (a DOS path): the open's failures; NotEnoughMemory for a
// .COM file larger than a segment can hold.
ProgramFile readProgramFile(Dos& dos, std::string_view path);
// Whether the file holds a host program (an ELF file, a #! script) rather than 8086 code.
bool isHostProgram(Dos& dos, std::string_view path);

struct LoadSetup {
    std::string programPath;  // full DOS path, after the environment's strings
    std::string tail;         // the command tail, as DOS keeps it (a leading blank)
    std::string environment;  // "NAME=value" strings each ending in 0, then a 0
    std::uint16_t parent = 0;
    FarPointer terminate;  // where the CPU goes on when the program ends (INT 22h)
};

struct LoadedProgram {
    std::uint16_t psp = 0;
    pc::Registers entry;
};

// Places the program in memory and gives its entry registers; NotEnoughMemory when it does
// not fit (nothing is left allocated then). The program's handles are all free.
LoadedProgram loadProgram(KernelState& state, const ProgramFile& file, const LoadSetup& setup);
// 4B03h: the image alone at `segment`, each relocation adding `relocation`.
void loadOverlay(KernelState& state, const ProgramFile& file, std::uint16_t segment,
                 std::uint16_t relocation);

// "NAME=value" strings of the environment, each ending in 0, then a 0.
std::string environmentStrings(const Environment& environment);
// The strings of the environment block at `segment`; BadEnvironment when they do not end
// within 32 KiB.
std::string environmentStringsAt(const pc::AddressSpace& memory, std::uint16_t segment);

}  // namespace quorvex::dos::kernel

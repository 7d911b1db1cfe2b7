#pragma once
// The services of INT 21h, by the function number in AH, each group of them in a file of its
// own. A service changes the registers as DOS does; it fails by throwing a Failure (the
// project's code, translated once) or a DosFailure, and the dispatcher sets AX and the carry
// flag. A service that ends the program throws ProgramEnded once the registers say where the
// CPU goes on.
#include <array>
#include <string>

#include "machine/dos/kernel/kernel_state.h"

namespace quorvex::dos::kernel {

using Service = void (*)(KernelState& state, pc::Registers& registers);
using ServiceTable = std::array<Service, 256>;

struct ProgramEnded {};
// Thrown after Ctrl+C when the program's INT 23h handler returned: the call is made again.
struct CallAgain {};

void addConsoleServices(ServiceTable& table);
void addDiskServices(ServiceTable& table);
void addFileServices(ServiceTable& table);
void addFindServices(ServiceTable& table);
void addFcbServices(ServiceTable& table);
void addMemoryServices(ServiceTable& table);
void addProcessServices(ServiceTable& table);
void addSystemServices(ServiceTable& table);

// --- Helpers the groups share.
// The ASCIIZ text at segment:offset (at most 128 characters), as a DOS path; the drive it
// names is noted for a critical error.
std::string pathAt(KernelState& state, std::uint16_t segment, std::uint16_t offset,
                   DiskAccess access = DiskAccess::Reading);
// The open entry of a handle of the running program; InvalidHandle when none.
OpenEntry& entryOf(KernelState& state, int handle);
// A new handle of the running program for the entry.
int addHandle(KernelState& state, std::unique_ptr<OpenEntry> entry);
// The device entry a name stands for (CON, NUL, AUX, PRN, ...), or none.
std::unique_ptr<OpenEntry> deviceNamed(std::string_view path);
// Bytes through an open entry: a file, or a device.
std::string readEntry(KernelState& state, OpenEntry& entry, std::size_t count);
void writeEntry(KernelState& state, OpenEntry& entry, std::string_view bytes);
// A line typed at the console (0Ah, and cooked reads of CON): at most `most` characters
// before the CR, edited with BS, read from `device` and echoed to `echoTo`.
std::string readConsoleLine(KernelState& state, std::size_t most, Device device, Device echoTo);

// 44h: the device or file behind a handle, and the drives' kinds.
void deviceControl(KernelState& state, pc::Registers& registers);

// Ends the running program: its handles closed, its memory given back (all of it but the
// first `residentParagraphs` of its PSP's block when it stays resident), its parent's
// registers restored, or the run ended for the first program. Always throws ProgramEnded.
[[noreturn]] void endProgram(KernelState& state, pc::Registers& registers, std::uint8_t code,
                             Termination how, std::optional<std::uint16_t> residentParagraphs = {});

}  // namespace quorvex::dos::kernel

// 44h: what stands behind a handle (a device or a file of a drive), a device's binary mode,
// whether a handle is ready, and whether a drive's disk is removable.
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

constexpr std::uint16_t Binary = 0x0020;
constexpr std::uint16_t NotWritten = 0x0040;  // of a file; of a device: not at its end

std::uint16_t fileInformation(int drive, bool written) {
    return static_cast<std::uint16_t>((drive & 0x3F) | (written ? 0 : NotWritten));
}

std::uint16_t information(KernelState& state, const OpenEntry& entry, int handle) {
    Process& process = state.process();
    switch (entry.device) {
        case Device::File:
            return fileInformation(entry.drive, entry.written);
        case Device::StandardStreams:
            // Redirected, the handle is a file, as the interpreter's redirection makes it.
            if ((handle == 0 && process.inputRedirected()) ||
                (handle == 1 && process.outputRedirected()))
                return fileInformation(process.dos().currentDrive(), handle == 0);
            [[fallthrough]];
        case Device::Console:
            // A device (bit 7), standard input and output, fast output, not at an end.
            return static_cast<std::uint16_t>(0x80D3 | (entry.raw ? Binary : 0));
        case Device::Null:
            return 0x8084;
        case Device::Auxiliary:
            return 0x80C0;
        case Device::Printer:
            return 0xA8C0;
    }
    return 0;
}

bool inputReady(KernelState& state, OpenEntry& entry) {
    switch (entry.device) {
        case Device::File:
            return entry.file.position() < entry.file.size();
        case Device::StandardStreams:
        case Device::Console:
            if (!state.consoleLine.empty() || state.pendingScanCode) return true;
            if (entry.device == Device::StandardStreams && state.process().inputRedirected())
                return true;
            return !state.process().keyboard().empty();
        default:
            return false;
    }
}

void removable(KernelState& state, pc::Registers& registers) {
    Dos& dos = state.dos();
    int drive = registers.bl() == 0 ? dos.currentDrive() : registers.bl() - 1;
    if (!dos.driveExists(drive)) throw DosFailure{DosError::InvalidDrive};
    registers.setAx(dos.driveKind(drive) == DriveMapping::Kind::Removable ? 0 : 1);
}

}  // namespace

void deviceControl(KernelState& state, pc::Registers& registers) {
    std::uint8_t function = registers.al();
    if (function == 0x08) {
        removable(state, registers);
        return;
    }
    if (function > 0x07 || function == 0x02 || function == 0x03 || function == 0x04 ||
        function == 0x05)
        throw DosFailure{DosError::InvalidFunction};
    int handle = registers.bx();
    OpenEntry& entry = entryOf(state, handle);
    switch (function) {
        case 0x00: {
            std::uint16_t info = information(state, entry, handle);
            registers.setDx(info);
            registers.setAx(info);
            return;
        }
        case 0x01:
            if (entry.device == Device::File) throw DosFailure{DosError::InvalidFunction};
            entry.raw = (registers.dl() & Binary) != 0;
            return;
        case 0x06:
            registers.setAl(inputReady(state, entry) ? 0xFF : 0x00);
            return;
        case 0x07:
            registers.setAl(0xFF);
            return;
        default:
            throw DosFailure{DosError::InvalidFunction};
    }
}

}  // namespace quorvex::dos::kernel

// The console (01h-0Ch): keys from standard input (the keyboard unless redirected), output to
// standard output, through the process; AUX and PRN have no device behind them.
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

// The next character of standard input: an extended key gives 0, then its scan code.
char inputCharacter(KernelState& state) {
    if (state.pendingScanCode) {
        char scan = *state.pendingScanCode;
        state.pendingScanCode.reset();
        return scan;
    }
    std::string key = state.process().readInput();
    if (key.empty()) return '\x1A';
    if (key.size() > 1) state.pendingScanCode = key[1];
    return key[0];
}

// Without a check for Ctrl+C (06h, 07h): Ctrl+C is a key like another.
char rawInputCharacter(KernelState& state) {
    try {
        return inputCharacter(state);
    } catch (const Interrupted&) {
        return '\x03';
    }
}

// A program that polls for a key in a loop sleeps a little between its looks once several in a
// row found none, so that waiting costs no more than a few per cent of a core.
constexpr int BusyPolls = 16;
constexpr std::int64_t PollSleepMs = 10;

bool inputWaiting(KernelState& state) {
    Process& process = state.process();
    if (state.pendingScanCode || process.inputRedirected() || !process.keyboard().empty()) {
        state.emptyPolls = 0;
        return true;
    }
    if (++state.emptyPolls >= BusyPolls) {
        process.waitForInput(process.clock().milliseconds() + PollSleepMs);
        if (!process.keyboard().empty()) {
            state.emptyPolls = 0;
            return true;
        }
    }
    return false;
}

void output(KernelState& state, std::string_view text) {
    state.process().writeOutput(text);
}

void readEcho(KernelState& state, pc::Registers& registers) {
    char character = inputCharacter(state);
    output(state, std::string_view(&character, 1));
    registers.setAl(static_cast<std::uint8_t>(character));
}

void writeCharacter(KernelState& state, pc::Registers& registers) {
    char character = static_cast<char>(registers.dl());
    output(state, std::string_view(&character, 1));
    registers.setAl(registers.dl());
}

void auxiliaryInput(KernelState&, pc::Registers& registers) {
    registers.setAl(0x1A);
}

void deviceOutput(KernelState&, pc::Registers&) {}

void directConsole(KernelState& state, pc::Registers& registers) {
    if (registers.dl() != 0xFF) {
        writeCharacter(state, registers);
        return;
    }
    state.process().keepAlive();
    if (!inputWaiting(state)) {
        registers.setAl(0);
        registers.setZero(true);
        return;
    }
    registers.setAl(static_cast<std::uint8_t>(rawInputCharacter(state)));
    registers.setZero(false);
}

void directInput(KernelState& state, pc::Registers& registers) {
    registers.setAl(static_cast<std::uint8_t>(rawInputCharacter(state)));
}

void inputNoEcho(KernelState& state, pc::Registers& registers) {
    registers.setAl(static_cast<std::uint8_t>(inputCharacter(state)));
}

void writeString(KernelState& state, pc::Registers& registers) {
    output(state, state.memory.readString(registers.ds, registers.dx(), '$'));
    registers.setAl('$');
}

// DS:DX: the most characters with the CR (byte 0); DOS puts the count without it in byte 1.
void bufferedInput(KernelState& state, pc::Registers& registers) {
    std::uint8_t most = state.memory.read8(registers.ds, registers.dx());
    if (most == 0) return;
    std::string line =
        readConsoleLine(state, most, Device::StandardStreams, Device::StandardStreams);
    state.memory.write8(registers.ds, registers.dx() + 1u, static_cast<std::uint8_t>(line.size()));
    state.memory.writeBytes(registers.ds, registers.dx() + 2u, line + "\r");
}

void inputStatus(KernelState& state, pc::Registers& registers) {
    state.process().keepAlive();
    registers.setAl(inputWaiting(state) ? 0xFF : 0x00);
}

// Empties the keyboard's buffer, then reads as AL's function does.
void flushThenInput(KernelState& state, pc::Registers& registers) {
    state.process().keepAlive();
    if (!state.process().inputRedirected()) state.process().keyboard().clear();
    state.pendingScanCode.reset();
    switch (registers.al()) {
        case 0x01:
            readEcho(state, registers);
            return;
        case 0x06:
            directConsole(state, registers);
            return;
        case 0x07:
            directInput(state, registers);
            return;
        case 0x08:
            inputNoEcho(state, registers);
            return;
        case 0x0A:
            bufferedInput(state, registers);
            return;
        default:
            registers.setAl(0);
            return;
    }
}

}  // namespace

void addConsoleServices(ServiceTable& table) {
    table[0x01] = readEcho;
    table[0x02] = writeCharacter;
    table[0x03] = auxiliaryInput;
    table[0x04] = deviceOutput;
    table[0x05] = deviceOutput;
    table[0x06] = directConsole;
    table[0x07] = directInput;
    table[0x08] = inputNoEcho;
    table[0x09] = writeString;
    table[0x0A] = bufferedInput;
    table[0x0B] = inputStatus;
    table[0x0C] = flushThenInput;
}

}  // namespace quorvex::dos::kernel

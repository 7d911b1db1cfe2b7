// The kernel's entry: boot, the first program's load, and the dispatch of INT 20h, 21h, 27h
// and DOS's default handlers, where every failure becomes a DOS error code and Ctrl+C and the
// critical error are met as DOS meets them.
#include "machine/dos/kernel/kernel.h"

#include "machine/dos/dos.h"
#include "machine/dos/kernel/critical_error.h"
#include "machine/dos/kernel/dos_tables.h"
#include "machine/dos/kernel/program_loader.h"
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

// Low memory below this is the runner's (the vectors, the BIOS data area, its entry stubs).
constexpr std::uint16_t FirstDosSegment = 0x0100;
constexpr std::uint16_t ConventionalEnd = 0xA000;
constexpr std::uint16_t InterpreterParagraphs = 0x20;

ServiceTable makeServiceTable() {
    ServiceTable table{};
    addConsoleServices(table);
    addDiskServices(table);
    addFileServices(table);
    addFindServices(table);
    addFcbServices(table);
    addMemoryServices(table);
    addProcessServices(table);
    addSystemServices(table);
    return table;
}

const ServiceTable& services() {
    static const ServiceTable table = makeServiceTable();
    return table;
}

// The calls where DOS looks for Ctrl+C even with BREAK OFF (the direct ones never).
bool isConsoleCall(std::uint8_t function) {
    return function >= 0x01 && function <= 0x0C && function != 0x06 && function != 0x07;
}

void fail(KernelState& state, pc::Registers& registers, DosError error) {
    state.lastError = error;
    registers.setAx(static_cast<std::uint16_t>(error));
    registers.setCarry(true);
}

// A handler the kernel called asked for the program's end (it chained to DOS's own, or
// called 4Ch): done now that it has returned.
void endIfAsked(KernelState& state, pc::Registers& registers) {
    if (!state.pendingEnd) return;
    PendingEnd end = *state.pendingEnd;
    state.pendingEnd.reset();
    endProgram(state, registers, end.code, end.how);
}

// Ctrl+C: "^C", then INT 23h. DOS's handler ends the program; the program's own may return,
// and the call is made again (or, with the carry flag set, the program ends).
void meetBreak(KernelState& state, pc::Registers& registers, const pc::Registers& atCall) {
    state.breakPending = false;
    state.consoleLine.clear();
    state.process().teletype().write("^C\r\n");
    if (interruptVector(state.memory, 0x23) == state.dosVectors[1] || state.handlerDepth > 0)
        endProgram(state, registers, 0, Termination::ControlC);
    pc::Registers handler = atCall;
    handler.setCarry(false);
    ++state.handlerDepth;
    try {
        state.runner.callInterrupt(0x23, handler);
    } catch (...) {
        --state.handlerDepth;
        throw;
    }
    --state.handlerDepth;
    endIfAsked(state, registers);
    if (handler.carry()) endProgram(state, registers, 0, Termination::ControlC);
    registers = handler;
    throw CallAgain{};
}

// Ctrl+C pressed since the last call: noted, and met now in a console call or with BREAK ON.
void lookForBreak(KernelState& state, pc::Registers& registers, std::uint8_t function) {
    try {
        state.process().keepAlive();
    } catch (const Interrupted&) {
        state.breakPending = true;
    }
    if (state.breakPending && (isConsoleCall(function) || state.breakChecking))
        meetBreak(state, registers, registers);
}

void serveDos(KernelState& state, pc::Registers& registers) {
    pc::Registers atCall = registers;
    for (;;) {
        std::uint8_t function = registers.ah();
        try {
            lookForBreak(state, registers, function);
            Service service = services()[function];
            registers.setCarry(false);
            state.accessDrive.reset();
            state.access = DiskAccess::Reading;
            if (!service) {
                // AL 0, AH kept: a probe for later versions' calls (7100h) reads it so.
                state.lastError = DosError::InvalidFunction;
                registers.setAl(0);
                registers.setCarry(true);
                return;
            }
            service(state, registers);
            return;
        } catch (const ProgramEnded&) {
            return;
        } catch (const CallAgain&) {
            atCall = registers;
            continue;
        } catch (const Interrupted&) {
            // A console call met Ctrl+C while it waited or wrote.
            try {
                meetBreak(state, registers, atCall);
            } catch (const ProgramEnded&) {
                return;
            } catch (const CallAgain&) {
                atCall = registers;
            }
            continue;
        } catch (const DosFailure& failure) {
            registers = atCall;
            fail(state, registers, failure.error);
            return;
        } catch (const ArenaFailure& failure) {
            registers = atCall;
            // Programs ask how much there is by asking for FFFFh paragraphs.
            if (function == 0x48 || function == 0x4A) registers.setBx(failure.available);
            fail(state, registers, failure.error);
            return;
        } catch (const Failure& failure) {
            if (failure.code() == FailureCode::DiskNotReady && state.accessDrive &&
                state.handlerDepth == 0) {
                CriticalAnswer answer =
                    askCriticalError(state, atCall, *state.accessDrive, state.access);
                try {
                    endIfAsked(state, registers);
                    if (answer == CriticalAnswer::Abort)
                        endProgram(state, registers, 0, Termination::CriticalError);
                } catch (const ProgramEnded&) {
                    return;
                }
                if (answer == CriticalAnswer::Retry) {
                    registers = atCall;
                    continue;
                }
                registers = atCall;
                fail(state, registers, DosError::FailedOnCriticalError);
                return;
            }
            registers = atCall;
            fail(state, registers, dosErrorOf(failure.code()));
            return;
        }
    }
}

// The services outside INT 21h that end a program, and DOS's default handlers.
void serveOther(KernelState& state, std::uint8_t vector, pc::Registers& registers) {
    try {
        switch (vector) {
            case 0x00:
                // On the screen, whatever standard output was sent to.
                state.process().teletype().write("\r\nDivide overflow\r\n");
                endProgram(state, registers, 0xFF, Termination::Normal);
            case 0x20:
                endProgram(state, registers, 0, Termination::Normal);
            case 0x23:
                endProgram(state, registers, 0, Termination::ControlC);
            case 0x24: {
                int drive = registers.al();
                DiskAccess access =
                    (registers.ah() & 1) ? DiskAccess::Writing : DiskAccess::Reading;
                registers.setAl(
                    static_cast<std::uint8_t>(defaultCriticalError(state, drive, access)));
                return;
            }
            case 0x27: {
                // DX bytes from the PSP stay.
                auto paragraphs = static_cast<std::uint16_t>((registers.dx() + 15u) / 16u);
                endProgram(state, registers, 0, Termination::Resident, paragraphs);
            }
            default:
                return;
        }
    } catch (const ProgramEnded&) {
    }
}

}  // namespace

struct Kernel::State : KernelState {
    using KernelState::KernelState;
};

Kernel::Kernel(ProgramRunner& runner) : state_(std::make_unique<State>(runner)) {}
Kernel::~Kernel() = default;

void Kernel::boot() {
    KernelState& state = *state_;
    pc::AddressSpace& memory = state.memory;
    state.dosVectors = {interruptVector(memory, 0x22), interruptVector(memory, 0x23),
                        interruptVector(memory, 0x24)};
    state.arena.format(FirstDosSegment, ConventionalEnd);
    state.dosSegment = state.arena.allocate(dos_tables::Paragraphs, MemoryArena::DosOwner);
    state.arena.name(state.dosSegment, "SD");
    writeDosTables(memory, state.dosSegment, FirstDosSegment);

    // The interpreter: its environment, then its PSP, which is its own parent.
    std::string environment = environmentStrings(state.process().environment());
    std::string comspec = state.process().environment().get("COMSPEC").value_or("Z:\\COMMAND.COM");
    environment += std::string("\x01\x00", 2) + comspec + '\0';
    std::uint16_t environmentSegment = state.arena.allocate(
        static_cast<std::uint16_t>((environment.size() + 15) / 16), MemoryArena::DosOwner);
    memory.writeBytes(environmentSegment, 0, environment);
    std::uint16_t psp = state.arena.allocate(InterpreterParagraphs, MemoryArena::DosOwner);
    state.arena.setOwner(psp, psp);
    state.arena.setOwner(environmentSegment, psp);
    state.arena.name(psp, "COMMAND");
    PspSetup setup;
    setup.segment = psp;
    setup.endSegment = ConventionalEnd;
    setup.parent = psp;
    setup.environment = environmentSegment;
    setup.terminate = state.dosVectors[0];
    setup.controlBreak = state.dosVectors[1];
    setup.criticalError = state.dosVectors[2];
    setup.dosCall = oldDosCall();
    writePsp(memory, setup);
    // The standard handles: input and output (the interpreter's, as redirected), error (the
    // console), auxiliary, printer.
    auto device = [](Device kind, std::string name) {
        auto entry = std::make_unique<OpenEntry>();
        entry->device = kind;
        entry->path = std::move(name);
        entry->mode = 2;
        return entry;
    };
    std::uint8_t standard = state.files.add(device(Device::StandardStreams, "CON"));
    state.files.addReference(standard);
    HandleTable handles(memory, psp);
    handles.set(0, standard);
    handles.set(1, standard);
    handles.set(2, state.files.add(device(Device::Console, "CON")));
    handles.set(3, state.files.add(device(Device::Auxiliary, "AUX")));
    handles.set(4, state.files.add(device(Device::Printer, "PRN")));
    state.interpreterPsp = state.currentPsp = psp;
    state.dta = {psp, psp::Tail};
}

void Kernel::load(std::string_view path, std::string_view tail, pc::Registers& registers) {
    KernelState& state = *state_;
    Dos& dos = state.dos();
    ProgramFile file;
    try {
        file = readProgramFile(dos, path);
    } catch (const DosFailure&) {
        throw Failure(FailureCode::IllegalFunctionCall);
    }
    LoadSetup setup;
    setup.programPath = dos.parse(path).text();
    // The tail as it followed the program's name ("  A B", "/X"); bare words get the blank
    // that stood between the name and them.
    bool followsName = tail.empty() || tail[0] == ' ' || tail[0] == '\t' || tail[0] == '/';
    setup.tail = followsName ? std::string(tail) : " " + std::string(tail);
    setup.environment = environmentStringsAt(
        state.memory, state.memory.read16(state.interpreterPsp, psp::Environment));
    setup.parent = state.interpreterPsp;
    setup.terminate = state.dosVectors[0];
    LoadedProgram loaded;
    try {
        loaded = loadProgram(state, file, setup);
    } catch (const ArenaFailure&) {
        throw Failure(FailureCode::OutOfMemory);
    }
    // The program inherits the interpreter's handles.
    HandleTable parent(state.memory, state.interpreterPsp);
    HandleTable child(state.memory, loaded.psp);
    for (int handle = 0; handle < parent.size(); ++handle) {
        std::uint8_t entry = parent.entry(handle);
        if (entry == FileTable::Unused) continue;
        state.files.addReference(entry);
        child.set(handle, entry);
    }
    state.currentPsp = loaded.psp;
    state.dta = {loaded.psp, psp::Tail};
    registers = loaded.entry;
}

void Kernel::interrupt(std::uint8_t vector, pc::Registers& registers) {
    KernelState& state = *state_;
    if (vector == 0x21) {
        serveDos(state, registers);
    } else {
        serveOther(state, vector, registers);
    }
}

void Kernel::noteBreak() {
    state_->breakPending = true;
}

bool Kernel::breakPending() const {
    return state_->breakPending;
}

}  // namespace quorvex::dos::kernel

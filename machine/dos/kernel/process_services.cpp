// Programs: EXEC (4Bh) of a DOS program as a child in the same memory, or of a batch file, a
// host program or a program of the system drive through the process's exec; the ways a
// program ends (4Ch, 31h, and INT 20h and 27h through endProgram); 4Dh; the PSP calls.
#include "machine/ascii.h"
#include "machine/dos/kernel/program_loader.h"
#include "machine/dos/kernel/services.h"

namespace quorvex::dos::kernel {

namespace {

// Run as a program ends, on the table its PSP names. The slot is emptied before the release, so a
// release that throws still leaves it free and the loop goes on to the next handle. Each inherited
// or copied handle had a reference added for it, which the release here balances.
void closeHandles(KernelState& state, std::uint16_t psp) {
    HandleTable handles(state.memory, psp);
    for (int handle = 0; handle < handles.size(); ++handle) {
        std::uint8_t entry = handles.entry(handle);
        if (entry == FileTable::Unused) continue;
        handles.set(handle, FileTable::Unused);
        try {
            state.files.release(entry);
        } catch (const Failure&) {
            // A close that fails at the end of a program has no one left to tell.
        }
    }
}

// The drive is asked first, so a program on the system drive is recognised without opening its
// file; elsewhere isHostProgram reads the first bytes.
bool runsThroughProcess(Dos& dos, std::string_view path) {
    ParsedPath parsed = dos.parse(path);
    if (dos.driveExists(parsed.drive) && dos.driveKind(parsed.drive) == DriveMapping::Kind::System)
        return true;
    return isHostProgram(dos, path);
}

// Judged by the extension alone, in either case of letters. The length test keeps a bare ".BAT",
// which has no name before the extension, from counting.
bool isBatchFile(std::string_view path) {
    return path.size() > 4 && equalsIgnoringCase(path.substr(path.size() - 4), ".BAT");
}

std::string trimmed(std::string_view text) {
    while (text.starts_with(' ') || text.starts_with('\t')) text.remove_prefix(1);
    while (text.ends_with(' ') || text.ends_with('\t')) text.remove_suffix(1);
    return std::string(text);
}

// A program the interpreter's way: to its end, its code noted for 4Dh.
void execThroughProcess(KernelState& state, std::string_view program, std::string_view tail) {
    Process& process = state.process();
    // Set before the exec so that a normal return needs nothing more; only an interrupt changes it
    // below.
    state.childHow = Termination::Normal;
    try {
        // 4Dh has one byte for the code, so the exit code keeps its low 8 bits: 256 reads as 0.
        state.childCode = static_cast<std::uint8_t>(process.exec(program, trimmed(tail)));
    } catch (const Interrupted&) {
        // A child stopped by Ctrl-C is not a failure of EXEC: the call returns normally and 4Dh
        // then answers 0100h.
        state.childCode = 0;
        state.childHow = Termination::ControlC;
    } catch (const Failure& failure) {
        // A file that names no program the process can start.
        if (failure.code() == FailureCode::IllegalFunctionCall)
            throw DosFailure{DosError::BadFormat};
        throw;
    }
}

// Loads the child, shares the handles, and only then puts the parent on the waiting stack and
// makes the child current. loadProgram can throw for want of memory, so it must come before those
// steps: the parent is then still the running program and its registers are untouched.
void execDosProgram(KernelState& state, pc::Registers& registers, const std::string& path,
                    const ProgramFile& file) {
    pc::AddressSpace& memory = state.memory;
    // The parameter block at ES:BX holds the environment's segment at +0 and far pointers to the
    // command tail at +2, the first FCB at +6 and the second at +10.
    std::uint16_t block = registers.es;
    std::uint16_t at = registers.bx();
    std::uint16_t environment = memory.read16(block, at);
    FarPointer tail = readFarPointer(memory, block, at + 2u);
    FarPointer firstFcb = readFarPointer(memory, block, at + 6u);
    FarPointer secondFcb = readFarPointer(memory, block, at + 10u);

    LoadSetup setup;
    setup.programPath = state.dos().parse(path).text();
    setup.tail = commandTail(memory, tail.segment, tail.offset);
    // Segment 0 asks for the parent's own environment. Either way the strings are copied into a
    // new block by loadProgram, so what the child changes there does not reach the parent.
    if (environment == 0) environment = memory.read16(state.currentPsp, psp::Environment);
    // A parent that gave its environment back (PSP:2Ch 0) passes on an empty one.
    setup.environment =
        environment == 0 ? std::string(2, '\0') : environmentStringsAt(memory, environment);
    setup.parent = state.currentPsp;
    // Kept in the child's PSP as its INT 22h address, from where endProgram reads it to know where
    // the parent goes on.
    setup.terminate = {registers.cs, registers.ip};
    LoadedProgram child = loadProgram(state, file, setup);

    // Must follow loadProgram, which clears the PSP and fills these same two fields from the
    // command tail.
    memory.writeBytes(child.psp, psp::FirstFcb,
                      memory.readBytes(firstFcb.segment, firstFcb.offset, 16));
    memory.writeBytes(child.psp, psp::SecondFcb,
                      memory.readBytes(secondFcb.segment, secondFcb.offset, 16));
    // The child inherits each handle not opened as private (bit 7 of the open's mode).
    HandleTable parentHandles(memory, state.currentPsp);
    HandleTable childHandles(memory, child.psp);
    // Handle numbers stay the same in the child, whose slots all start free. A parent's table may
    // be larger than the child's; handles beyond the smaller size are not passed on.
    for (int handle = 0; handle < std::min(parentHandles.size(), childHandles.size()); ++handle) {
        std::uint8_t index = parentHandles.entry(handle);
        OpenEntry* entry = state.files.find(index);
        if (!entry || (entry->mode & 0x80)) continue;
        // Two tables now name one open file, and without the extra reference the child's end would
        // take it from the parent.
        state.files.addReference(index);
        childHandles.set(handle, index);
    }
    // The registers the parent gets back when the child ends. Carry is cleared now because
    // endProgram restores them as they are, and a clear carry tells the parent that EXEC
    // succeeded.
    pc::Registers parent = registers;
    parent.setCarry(false);
    // SS:SP is noted in the PSP as DOS does, offset first. endProgram takes the stack from the
    // waiting entry below, not from here.
    memory.write16(state.currentPsp, psp::SavedStack, registers.sp());
    memory.write16(state.currentPsp, psp::SavedStack + 2, registers.ss);
    // A stack, so a child may itself EXEC another program; each end pops the latest parent. The
    // DTA is saved since the child gets its own.
    state.parents.push_back({parent, state.currentPsp, state.dta});
    setInterruptVector(memory, 0x22, setup.terminate);
    state.currentPsp = child.psp;
    // The default DTA lies over the command tail, so a child that wants its tail must read it
    // before DOS first writes to the DTA.
    state.dta = {child.psp, psp::Tail};
    // Last, because the parent's ES:BX, CS:IP and SS:SP are read from these registers above.
    registers = child.entry;
}

// Picks the way to run the file in a fixed order: overlay, batch file, program for the process,
// and what remains is loaded as DOS code. Only that last way changes the caller's registers to a
// child's; the others return to the caller once done.
void execute(KernelState& state, pc::Registers& registers) {
    std::uint8_t mode = registers.al();
    if (mode != 0x00 && mode != 0x03) throw DosFailure{DosError::InvalidFunction};
    std::string path = pathAt(state, registers.ds, registers.dx());
    Dos& dos = state.dos();
    // Checked before the kind of file is judged, so a missing batch file fails here rather than
    // inside the interpreter.
    if (!dos.stat(path)) throw Failure(FailureCode::FileNotFound);
    if (mode == 0x03) {
        ProgramFile file = readProgramFile(dos, path);
        // For an overlay the block is laid out differently: the load segment at +0 and the
        // relocation factor at +2. No memory is allocated and no PSP is made.
        loadOverlay(state, file, state.memory.read16(registers.es, registers.bx()),
                    state.memory.read16(registers.es, registers.bx() + 2u));
        return;
    }
    // Read only after mode 3 has returned, since the word at +2 is no pointer there.
    FarPointer tail = readFarPointer(state.memory, registers.es, registers.bx() + 2u);
    if (isBatchFile(path)) {
        // COMSPEC is taken from the process's environment, not from the block the calling program
        // passed.
        std::string comspec =
            state.process().environment().get("COMSPEC").value_or("Z:\\COMMAND.COM");
        // C:\GO.BAT with the tail " A" runs the interpreter with "/C C:\GO.BAT  A"; blanks are
        // trimmed at the two ends only.
        execThroughProcess(
            state, comspec,
            "/C " + path + " " + commandTail(state.memory, tail.segment, tail.offset));
        return;
    }
    if (runsThroughProcess(dos, path)) {
        execThroughProcess(state, path, commandTail(state.memory, tail.segment, tail.offset));
        return;
    }
    ProgramFile file = readProgramFile(dos, path);
    execDosProgram(state, registers, path, file);
}

void terminate(KernelState& state, pc::Registers& registers) {
    // Serves 00h and 4Ch, but only 4Ch carries an exit code in AL. Under 00h AL holds no code, so
    // 0 is given.
    std::uint8_t code = registers.ah() == 0x4C ? registers.al() : 0;
    endProgram(state, registers, code, Termination::Normal);
}

void stayResident(KernelState& state, pc::Registers& registers) {
    // Passing DX at all, even as 0, is what makes endProgram treat the program as resident: it
    // tests whether the value is present, not its size.
    endProgram(state, registers, registers.al(), Termination::Resident, registers.dx());
}

void childReturnCode(KernelState& state, pc::Registers& registers) {
    // AH tells how the child ended and AL its code: a child that stayed resident with code 5 gives
    // 0305h.
    registers.setAx(
        static_cast<std::uint16_t>((static_cast<unsigned>(state.childHow) << 8) | state.childCode));
    // Asked twice, the code is gone.
    state.childCode = 0;
    state.childHow = Termination::Normal;
}

// A copy of the running program's PSP at DX, its handles shared (each reference counted) and
// the vectors of INT 22h-24h as they stand; `endSegment` its memory's end.
void copyPsp(KernelState& state, std::uint16_t segment, std::uint16_t endSegment) {
    pc::AddressSpace& memory = state.memory;
    std::uint16_t current = state.currentPsp;
    // The whole 256 bytes go over first, then the fields that must differ are overwritten; the
    // other order would lose them.
    memory.writeBytes(segment, 0, memory.readBytes(current, 0, 0x100));
    memory.write16(segment, psp::EndSegment, endSegment);
    memory.write16(segment, psp::Parent, current);
    writeFarPointer(memory, segment, psp::TerminateVector, interruptVector(memory, 0x22));
    writeFarPointer(memory, segment, psp::BreakVector, interruptVector(memory, 0x23));
    writeFarPointer(memory, segment, psp::CriticalVector, interruptVector(memory, 0x24));
    HandleTable from(memory, current);
    // The copied entries carry no references of their own, so the table is emptied and refilled
    // below, one reference for each handle. The pointer is set too, since the copied one still
    // names the current program's table.
    memory.writeBytes(segment, psp::Handles, std::string(psp::DefaultHandles, '\xFF'));
    memory.write16(segment, psp::HandleCount, psp::DefaultHandles);
    writeFarPointer(memory, segment, psp::HandlePointer, {segment, psp::Handles});
    HandleTable to(memory, segment);
    for (int handle = 0; handle < std::min(from.size(), to.size()); ++handle) {
        std::uint8_t index = from.entry(handle);
        if (!state.files.find(index)) continue;
        state.files.addReference(index);
        to.set(handle, index);
    }
}

// 26h: the copy alone; 55h: the copy becomes the running program's PSP.
void newPsp(KernelState& state, pc::Registers& registers) {
    copyPsp(state, registers.dx(), state.memory.read16(state.currentPsp, psp::EndSegment));
}

void childPsp(KernelState& state, pc::Registers& registers) {
    // The copy comes before the switch: copyPsp takes state.currentPsp both as its source and as
    // the new PSP's parent.
    copyPsp(state, registers.dx(), registers.si());
    state.currentPsp = registers.dx();
}

// From here on 48h allocates for this PSP, and EXEC and program end act on it, since they read
// state.currentPsp.
void setPsp(KernelState& state, pc::Registers& registers) {
    state.currentPsp = registers.bx();
}

void getPsp(KernelState& state, pc::Registers& registers) {
    registers.setBx(state.currentPsp);
}

}  // namespace

// Leaves by throwing ProgramEnded on each path, so nothing after a call to it runs. In between it
// restores the vectors, closes handles, settles memory and puts the waiting parent's state back.
void endProgram(KernelState& state, pc::Registers& registers, std::uint8_t code, Termination how,
                std::optional<std::uint16_t> residentParagraphs) {
    // Inside an interrupt handler the end is only noted and the stack unwound; vectors, handles
    // and memory stay as they are.
    if (state.handlerDepth > 0) {
        state.pendingEnd = PendingEnd{code, how};
        throw ProgramEnded{};
    }
    pc::AddressSpace& memory = state.memory;
    std::uint16_t psp = state.currentPsp;
    // Puts back the vectors kept in the PSP, so handlers the program hooked for itself do not
    // outlast it.
    for (auto [vector, offset] :
         {std::pair{0x22, psp::TerminateVector}, std::pair{0x23, psp::BreakVector},
          std::pair{0x24, psp::CriticalVector}})
        setInterruptVector(memory, static_cast<std::uint8_t>(vector),
                           readFarPointer(memory, psp, offset));
    // A resident program keeps its files open, as its code may still use them.
    if (!residentParagraphs) closeHandles(state, psp);
    state.breakPending = false;
    state.consoleLine.clear();
    if (state.parents.empty()) {
        if (residentParagraphs) {
            state.process().writeOutput(
                "\r\nThe program stays resident: this machine keeps no program in memory once "
                "it ends\r\n");
        }
        // With no parent waiting this is the first program: the runner is told, and the arena is
        // left alone.
        state.runner.endRun(code, how);
        throw ProgramEnded{};
    }
    if (residentParagraphs) {
        try {
            // Never below 10h paragraphs, the 256 bytes of the PSP itself: a request for 0 keeps
            // 10h.
            state.arena.resize(psp, std::max<std::uint16_t>(*residentParagraphs, 0x10));
        } catch (const ArenaFailure&) {
            // It keeps the block it has.
        }
    } else {
        try {
            // Goes by owner, which takes in the program's block, its environment (loadProgram
            // gives both to the PSP) and what it allocated through 48h.
            state.arena.releaseOwnedBy(psp);
        } catch (const ArenaFailure&) {
            // A damaged chain: the parent finds it so at its next memory call.
        }
    }
    WaitingParent parent = state.parents.back();
    state.parents.pop_back();
    // Read from the ending program's PSP, so an address the program changed there is honoured over
    // the one saved with the parent's registers.
    FarPointer back = readFarPointer(memory, psp, psp::TerminateVector);
    state.currentPsp = parent.psp;
    state.dta = parent.dta;
    state.childCode = code;
    state.childHow = how;
    // Brings back the parent's stack and the cleared carry; CS:IP is then replaced by the address
    // from the PSP.
    registers = parent.registers;
    registers.cs = back.segment;
    registers.ip = back.offset;
    throw ProgramEnded{};
}

void addProcessServices(ServiceTable& table) {
    table[0x00] = terminate;
    table[0x26] = newPsp;
    table[0x31] = stayResident;
    table[0x4B] = execute;
    table[0x4C] = terminate;
    table[0x4D] = childReturnCode;
    table[0x50] = setPsp;
    table[0x51] = getPsp;
    table[0x55] = childPsp;
    table[0x62] = getPsp;
}

}  // namespace quorvex::dos::kernel

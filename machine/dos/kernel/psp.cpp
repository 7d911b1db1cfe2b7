/*
 * Reads and writes the structures that DOS programs find in their own memory: far pointers, the
 * interrupt vectors at segment 0, and the PSP with its command tail and FCBs. The state is kept in
 * that memory alone, so what a program changes there is what the next read returns. writePsp must
 * come first for a new PSP, since it clears the whole of it; the command tail and the FCBs parsed
 * from it are then written over its defaults.
 */
#include "machine/dos/kernel/psp.h"

#include "machine/dos/kernel/fcb_name.h"

namespace quorvex::dos::kernel {

FarPointer readFarPointer(const pc::AddressSpace& memory, std::uint16_t segment,
                          std::uint32_t offset) {
    // In memory the offset word comes first and the segment after it, the reverse of the order in
    // FarPointer.
    return {memory.read16(segment, offset + 2), memory.read16(segment, offset)};
}

void writeFarPointer(pc::AddressSpace& memory, std::uint16_t segment, std::uint32_t offset,
                     FarPointer pointer) {
    memory.write16(segment, offset, pointer.offset);
    memory.write16(segment, offset + 2, pointer.segment);
}

FarPointer interruptVector(const pc::AddressSpace& memory, std::uint8_t vector) {
    // Four bytes for each vector: that of INT 22h lies at 0000:0088.
    return readFarPointer(memory, 0, std::uint32_t{vector} * 4);
}

void setInterruptVector(pc::AddressSpace& memory, std::uint8_t vector, FarPointer pointer) {
    writeFarPointer(memory, 0, std::uint32_t{vector} * 4, pointer);
}

void writePsp(pc::AddressSpace& memory, const PspSetup& setup) {
    std::uint16_t psp = setup.segment;
    memory.writeBytes(psp, 0, std::string(0x100, '\0'));
    memory.write8(psp, 0x00, 0xCD);  // INT 20h
    memory.write8(psp, 0x01, 0x20);
    memory.write16(psp, psp::EndSegment, setup.endSegment);
    memory.write8(psp, psp::FarCall, 0x9A);  // CALL FAR to the DOS call of old programs
    writeFarPointer(memory, psp, psp::FarCall + 1, setup.dosCall);
    writeFarPointer(memory, psp, psp::TerminateVector, setup.terminate);
    writeFarPointer(memory, psp, psp::BreakVector, setup.controlBreak);
    writeFarPointer(memory, psp, psp::CriticalVector, setup.criticalError);
    memory.write16(psp, psp::Parent, setup.parent);
    // FFh marks a free handle, so the cleared bytes will not do here: 0 would name an entry of the
    // file table.
    memory.writeBytes(psp, psp::Handles, std::string(psp::DefaultHandles, '\xFF'));
    memory.write16(psp, psp::Environment, setup.environment);
    memory.write16(psp, psp::HandleCount, psp::DefaultHandles);
    writeFarPointer(memory, psp, psp::HandlePointer, {psp, psp::Handles});
    writeFarPointer(memory, psp, psp::PreviousPsp, {0xFFFF, 0xFFFF});
    memory.write16(psp, psp::Version, setup.version);
    memory.writeBytes(psp, psp::ServiceCall, "\xCD\x21\xCB");  // INT 21h, RETF
    // An empty FCB name is 11 blanks; the drive byte before it stays 0 from the clearing, the
    // default drive.
    memory.writeBytes(psp, psp::FirstFcb + 1, std::string(11, ' '));
    memory.writeBytes(psp, psp::SecondFcb + 1, std::string(11, ' '));
    writeCommandTail(memory, psp, "");
}

// The tail is cut to its greatest length and at the first carriage return. The count leaves out
// the closing return: " A" is stored as 02 20 41 0D.
void writeCommandTail(pc::AddressSpace& memory, std::uint16_t psp, std::string_view tail) {
    std::string_view kept = tail.substr(0, psp::MostTail);
    if (std::size_t end = kept.find('\r'); end != std::string_view::npos)
        kept = kept.substr(0, end);
    memory.write8(psp, psp::Tail, static_cast<std::uint8_t>(kept.size()));
    memory.writeBytes(psp, psp::Tail + 1, std::string(kept) + "\r");
}

std::string commandTail(const pc::AddressSpace& memory, std::uint16_t segment,
                        std::uint16_t offset) {
    // The count comes from a program's memory, so it is capped; a carriage return before the
    // counted end also ends the tail.
    std::size_t length = std::min<std::size_t>(memory.read8(segment, offset), psp::MostTail);
    std::string tail = memory.readBytes(segment, offset + 1u, length);
    if (std::size_t end = tail.find('\r'); end != std::string::npos) tail.resize(end);
    return tail;
}

std::uint16_t parseTailFcbs(pc::AddressSpace& memory, std::uint16_t psp, std::string_view tail,
                            const std::function<bool(int)>& driveExists) {
    std::uint16_t validity = 0;
    std::size_t at = 0;
    for (std::uint32_t offset : {psp::FirstFcb, psp::SecondFcb}) {
        // The second name is parsed from where the first one stopped.
        FcbParse parse = parseFcbName(tail.substr(at), 1, FcbName{}, driveExists);
        at += parse.consumed;
        memory.write8(psp, offset, parse.result.drive);
        memory.writeBytes(psp, offset + 1, parse.result.name);
        // The low byte is for the first FCB and the high byte for the second, as the program finds
        // them in AL and AH: a bad drive in the second alone gives FF00h.
        if (parse.invalidDrive) validity |= offset == psp::FirstFcb ? 0x00FF : 0xFF00;
    }
    return validity;
}

}  // namespace quorvex::dos::kernel

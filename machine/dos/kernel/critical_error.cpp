/*
 * Gets an answer for a drive that is not ready, either from the program's own interrupt handler or
 * from a question on the screen. askCriticalError chooses by comparing the current vector with the
 * one kept in dosVectors, and both ways end in a CriticalAnswer for the caller to act on.
 */
#include "machine/dos/kernel/critical_error.h"

#include <string>

#include "machine/ascii.h"
#include "machine/dos/kernel/dos_tables.h"

namespace quorvex::dos::kernel {

namespace {
constexpr std::uint8_t CriticalVector = 0x24;
constexpr std::uint16_t NotReady = 0x0002;  // DI's low byte
// AH: a disk error in the data area, with fail, retry and ignore allowed.
constexpr std::uint8_t DataAreaAllowingAll = 0x38 | 0x06;
}  // namespace

CriticalAnswer defaultCriticalError(KernelState& state, int drive, DiskAccess access) {
    pc::Teletype& console = state.process().teletype();
    std::string what = access == DiskAccess::Writing ? "writing" : "reading";
    console.write("\r\nNot ready " + what + " drive " +
                  std::string(1, static_cast<char>('A' + drive)) + "\r\nAbort, Retry, Fail?");
    for (;;) {
        std::string key;
        try {
            key = state.process().waitKey();
        } catch (const Interrupted&) {
            // Ctrl+C at the question counts as Abort.
            key = "A";
        }
        // Extended keys are longer than one character and become '\0', which matches no answer, so
        // the loop waits for another key without repeating the question.
        char answer = key.size() == 1 ? asciiUpper(key[0]) : '\0';
        CriticalAnswer chosen;
        if (answer == 'A') {
            chosen = CriticalAnswer::Abort;
        } else if (answer == 'R') {
            chosen = CriticalAnswer::Retry;
        } else if (answer == 'F') {
            chosen = CriticalAnswer::Fail;
        } else {
            continue;
        }
        console.write(std::string(1, answer) + "\r\n");
        return chosen;
    }
}

CriticalAnswer askCriticalError(KernelState& state, const pc::Registers& registers, int drive,
                                DiskAccess access) {
    if (interruptVector(state.memory, CriticalVector) == state.dosVectors[2])
        return defaultCriticalError(state, drive, access);
    // The handler works on a copy, so what it changes does not reach the caller's registers.
    pc::Registers handler = registers;
    std::uint8_t ah = DataAreaAllowingAll | (access == DiskAccess::Writing ? 1 : 0);
    // Writing to drive C (2) gives AH 3Fh and AL 02h, so AX is 3F02h; reading gives 3E02h.
    handler.setAx(static_cast<std::uint16_t>((ah << 8) | static_cast<std::uint8_t>(drive)));
    handler.setDi(NotReady);
    // BP:SI points the handler to the device header.
    handler.setBp(state.dosSegment);
    handler.setSi(dos_tables::DeviceHeader);
    handler.setCarry(false);
    ++state.handlerDepth;
    try {
        state.runner.callInterrupt(CriticalVector, handler);
    } catch (...) {
        // The depth must also drop when the handler is left by an exception, or it would stay
        // raised for good.
        --state.handlerDepth;
        throw;
    }
    --state.handlerDepth;
    std::uint8_t answer = handler.al();
    // Values 0 to 3 match the enum's own numbers; anything higher is taken as Fail.
    return answer <= 3 ? static_cast<CriticalAnswer>(answer) : CriticalAnswer::Fail;
}

}  // namespace quorvex::dos::kernel

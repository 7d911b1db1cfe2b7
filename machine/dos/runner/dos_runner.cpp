#include "machine/dos/runner/dos_runner.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "machine/failure.h"
#include "machine/pc/cpu/interrupt_stubs.h"

namespace quorvex::dos {

namespace {
constexpr std::uint32_t InterruptEnable = 0x0200;
constexpr std::uint8_t DivideError = 0x00, InvalidOpcode = 0x06, KeyboardVector = 0x09;
// The exit code of a program the machine stopped.
constexpr std::uint8_t StoppedCode = 255;
// A program in HLT sleeps this long at most (a tick of the timer) before it goes on.
constexpr std::int64_t HaltSleepMs = 55;
constexpr int OpcodeBytesShown = 4;
// A program that makes no DOS call for this long after Ctrl+C (on the clock, or in
// instructions run while the clock stands still) is stopped.
constexpr std::int64_t BreakGraceMs = 500;
constexpr std::uint64_t BreakGraceInstructions = 20'000'000;
// How far a program held to its speed may fall behind before its pace starts anew.
constexpr std::int64_t PaceSlackMs = 50;

bool isKernelVector(std::uint8_t vector) {
    switch (vector) {
        case 0x20:
        case 0x21:
        case 0x23:
        case 0x24:
        case 0x27:
            return true;
        default:
            return false;
    }
}

std::string hex(unsigned value, int digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// While a program runs, DOS's console output keeps the attributes it painted, the text
// cursor shows where it is, as on a PC, and the keys are the program's even while it shows
// the mouse pointer; all is put back after.
class ProgramScreen {
  public:
    explicit ProgramScreen(Process& process)
        : teletype_(process.teletype()),
          video_(process.video()),
          mouse_(process.mouse()),
          keptAttributes_(teletype_.keepsAttributes()),
          cursorShown_(video_.cursorVisible()),
          keysDrivePointer_(mouse_.keysDrivePointer()) {
        teletype_.setKeepsAttributes(true);
        video_.setCursorVisible(true);
        mouse_.setKeysDrivePointer(false);
    }
    ~ProgramScreen() {
        teletype_.setKeepsAttributes(keptAttributes_);
        video_.setCursorVisible(cursorShown_);
        mouse_.setKeysDrivePointer(keysDrivePointer_);
    }
    ProgramScreen(const ProgramScreen&) = delete;
    ProgramScreen& operator=(const ProgramScreen&) = delete;

  private:
    pc::Teletype& teletype_;
    pc::VideoMemory& video_;
    pc::MouseDriver& mouse_;
    bool keptAttributes_;
    bool cursorShown_;
    bool keysDrivePointer_;
};
}  // namespace

DosRunner::DosRunner(Process& process)
    : process_(process),
      chipset_(process.clock()),
      bus_(memory_, process.video()),
      cpu_(bus_, *this),
      bios_(bus_, *this),
      kernel_(*this) {
    bus_.attachChipset(&chipset_);
    bus_.onIdleWait(&DosRunner::idleWait, this);
}

DosRunner::~DosRunner() = default;

int DosRunner::run(std::string_view path, std::string_view tail) {
    pc::installStubs(memory_);
    bios_.boot();
    kernel_.boot();
    pc::Registers registers;
    kernel_.load(path, tail, registers);
    cpu_.setRegisters(registers);
    paceStartMs_ = process_.clock().milliseconds();
    paceInstructions_ = cpu_.instructions();
    ProgramScreen screen(process_);
    try {
        cpu_.run();
        if (deferred_) std::rethrow_exception(std::exchange(deferred_, nullptr));
    } catch (const Interrupted&) {
        // Ctrl+C or Ctrl+Break that the program never called DOS to meet: it is stopped.
        if (process_.video().cursorColumn() != 1) process_.teletype().write("\r\n");
        process_.teletype().write("^C Program stopped: it made no DOS call after Ctrl+C\r\n");
        exitCode_ = 0;
        termination_ = kernel::Termination::ControlC;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const Failure&) {
        throw;  // told by whoever started it, as for any program
    } catch (const std::exception& failure) {
        // The CPU core's own failure: the program ends, and nothing else does.
        pc::Registers at = cpu_.registers();
        fault(std::string("Program stopped: ") + failure.what(), at.cs, at.ip);
    }
    return exitCode_;
}

void DosRunner::endRun(std::uint8_t exitCode, kernel::Termination how) {
    exitCode_ = exitCode;
    termination_ = how;
    cpu_.stop();
}

void DosRunner::fault(std::string_view what, std::uint16_t segment, std::uint16_t offset) {
    pc::Teletype& teletype = process_.teletype();
    if (process_.video().cursorColumn() != 1) teletype.write("\r\n");
    teletype.write(std::string(what) + " at " + hex(segment, 4) + ":" + hex(offset, 4) + "\r\n");
    endRun(StoppedCode, kernel::Termination::Normal);
}

void DosRunner::invalidOpcode(const pc::Registers& registers) {
    // The frame the CPU pushed: the instruction's own address.
    std::uint16_t ip = memory_.read16(registers.ss, registers.sp());
    std::uint16_t cs = memory_.read16(registers.ss, static_cast<std::uint16_t>(registers.sp() + 2));
    std::string bytes;
    for (int i = 0; i < OpcodeBytesShown; ++i)
        bytes += " " + hex(memory_.read8(cs, static_cast<std::uint16_t>(ip + i)), 2);
    fault("Invalid instruction" + bytes, cs, ip);
}

void DosRunner::serve(std::uint8_t vector, pc::Registers& registers) {
    if (isKernelVector(vector)) {
        // A program that calls DOS meets a noted break there (or keeps it for a later call,
        // as DOS does with BREAK OFF): its grace starts again.
        notedBreak_.reset();
        kernel_.interrupt(vector, registers);
    } else if (vector == DivideError) {
        kernel_.interrupt(vector, registers);
        // Should DOS's handler return, the program may not run into the same division again.
        if (!cpu_.stopping()) {
            if (process_.video().cursorColumn() != 1) process_.teletype().write("\r\n");
            process_.teletype().write("Divide overflow\r\n");
            endRun(StoppedCode, kernel::Termination::Normal);
        }
    } else if (vector == InvalidOpcode) {
        invalidOpcode(registers);
    } else if (pc::Bios::serves(vector)) {
        bios_.interrupt(vector, registers);
    }
}

void DosRunner::callInterrupt(std::uint8_t vector, pc::Registers& registers) {
    std::uint16_t offset = memory_.read16(std::uint32_t{vector} * 4);
    std::uint16_t segment = memory_.read16(std::uint32_t{vector} * 4 + 2);
    if (pc::stubAt(segment, offset) == vector) {
        serve(vector, registers);
        return;
    }
    pc::Registers saved = cpu_.registers();
    cpu_.setRegisters(registers);
    cpu_.call(vector);
    pc::Registers left = cpu_.registers();
    left.cs = registers.cs;
    left.ip = registers.ip;
    registers = left;
    cpu_.setRegisters(saved);
}

void DosRunner::feedKeyboard() {
    // While the BIOS's own handler has the keyboard's interrupt, keys stay in the buffer.
    std::uint16_t offset = memory_.read16(std::uint32_t{KeyboardVector} * 4);
    std::uint16_t segment = memory_.read16(std::uint32_t{KeyboardVector} * 4 + 2);
    if (pc::stubAt(segment, offset) == KeyboardVector) return;
    while (auto key = process_.keyboard().takeTyped()) chipset_.keyboard().type(*key);
}

void DosRunner::driveSpeaker() {
    std::int64_t now = process_.clock().milliseconds();
    if (auto tone = speaker_.update(now, chipset_.speakerHertz(now)))
        process_.sound(tone->hertz, tone->durationMs);
}

void DosRunner::keepAliveNotingBreaks() {
    try {
        process_.keepAlive();
    } catch (const Interrupted&) {
        kernel_.noteBreak();
    }
    if (!kernel_.breakPending()) {
        notedBreak_.reset();
        return;
    }
    std::int64_t now = process_.clock().milliseconds();
    if (!notedBreak_) notedBreak_ = NotedBreak{now, cpu_.instructions()};
    if (now - notedBreak_->atMs >= BreakGraceMs ||
        cpu_.instructions() - notedBreak_->atInstruction >= BreakGraceInstructions) {
        notedBreak_.reset();
        throw Interrupted{};
    }
}

void DosRunner::keepAlive() {
    keepAliveNotingBreaks();
}

void DosRunner::pace() {
    std::optional<std::int64_t> most = process_.instructionsPerMs();
    if (!most) return;
    std::int64_t now = process_.clock().milliseconds();
    auto ran = static_cast<std::int64_t>(cpu_.instructions() - paceInstructions_);
    std::int64_t due = paceStartMs_ + ran / *most;
    if (due > now) {
        process_.waitForInput(due);
    } else if (now - due > PaceSlackMs) {
        // Behind (a wait, a slow host): what was lost is not made up in a burst.
        paceStartMs_ = now;
        paceInstructions_ = cpu_.instructions();
    }
}

void DosRunner::idleWait(void* context, std::int64_t microseconds) {
    auto& runner = *static_cast<DosRunner*>(context);
    if (runner.deferred_) return;
    try {
        std::int64_t now = runner.process_.clock().milliseconds();
        runner.process_.waitForInput(now + (microseconds + 999) / 1000);
        runner.keepAliveNotingBreaks();
    } catch (...) {
        runner.deferred_ = std::current_exception();
        runner.cpu_.stop();
    }
}

void DosRunner::poll() {
    pace();
    keepAliveNotingBreaks();
    feedKeyboard();
    driveSpeaker();
    bios_.refresh();
    if (mostInstructions_ && cpu_.instructions() > *mostInstructions_) {
        pc::Registers at = cpu_.registers();
        fault("Program stopped: it ran too long", at.cs, at.ip);
    }
}

void DosRunner::halted() {
    // Asleep until an interrupt comes: the timer's next period, a key, or the speaker's next
    // tone due. With interrupts off, a tick's wait at most.
    bool interruptsOn = (cpu_.registers().flags & InterruptEnable) != 0;
    std::size_t keys = process_.keyboard().size();
    for (;;) {
        std::int64_t now = process_.clock().milliseconds();
        std::int64_t wake = std::min(chipset_.nextTickMs(), now + HaltSleepMs);
        if (auto due = speaker_.due()) wake = std::min(wake, std::max(now, *due));
        process_.waitForInput(wake);
        keepAliveNotingBreaks();
        feedKeyboard();
        driveSpeaker();
        chipset_.update();
        if (!interruptsOn || cpu_.stopping() || chipset_.pic().waiting() ||
            process_.keyboard().size() != keys)
            return;
    }
}

void DosRunner::waitForInput(std::optional<std::int64_t> untilMs) {
    process_.waitForInput(untilMs);
}

}  // namespace quorvex::dos

#pragma once
// The devices on the PC's board that a program drives through ports below the BIOS: the
// interrupt controller, the interval timer, the keyboard's ports and the system control port
// 61h (the speaker's gate). The CPU asks it between instructions whether a line waits.
#include <cstdint>

#include "machine/pc/clock.h"
#include "machine/pc/keyboard_controller/keyboard_controller.h"
#include "machine/pc/pic/interrupt_controller.h"
#include "machine/pc/timer/interval_timer.h"

namespace quorvex::pc {

class Chipset {
  public:
    static constexpr int TimerLine = 0, KeyboardLine = 1;
    // Instructions between two looks at the clock for the timer.
    static constexpr int InstructionsPerLook = 1024;

    explicit Chipset(const Clock& clock) : timer_(clock) {}

    static bool owns(std::uint16_t port);
    std::uint8_t read(std::uint16_t port);
    void write(std::uint16_t port, std::uint8_t value);

    // Called before each instruction while the CPU takes interrupts: whether one waits.
    bool interruptWaiting() {
        if (--untilLook_ <= 0) update();
        return pic_.waiting();
    }
    std::uint8_t acknowledge() { return pic_.acknowledge(); }
    // Looks at the clock: raises the timer's line for a period that ended, and the keyboard's
    // for its next byte once the last was taken.
    void update();
    // The millisecond at which the timer next raises its line.
    std::int64_t nextTickMs() const { return timer_.nextTickMs(); }
    // The handler's end of interrupt, as 20h to port 20h.
    void endOfInterrupt() { pic_.write(InterruptController::CommandPort, 0x20); }

    // Port 61h: bit 0 gates channel 2, bit 1 connects it to the speaker.
    std::uint8_t systemControl() const { return systemControl_; }
    // The pitch the speaker gives at the clock's `nowMs` (0: none): channel 2's while both
    // bits are on, else that of a program moving bit 1 by hand, counted over the last span.
    int speakerHertz(std::int64_t nowMs);

    InterruptController& pic() { return pic_; }
    IntervalTimer& timer() { return timer_; }
    KeyboardController& keyboard() { return keyboard_; }

  private:
    InterruptController pic_;
    IntervalTimer timer_;
    KeyboardController keyboard_;
    int untilLook_ = InstructionsPerLook;
    int owedTicks_ = 0;  // periods ended while the line was still raised
    std::uint8_t systemControl_ = 0;
    std::uint8_t refreshToggle_ = 0;
    std::uint32_t handMoves_ = 0;  // bit 1 moved with the gate off, since:
    std::int64_t handSince_ = 0;
    int handHertz_ = 0;
};

}  // namespace quorvex::pc

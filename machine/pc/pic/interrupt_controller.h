#pragma once
// The 8259 interrupt controller of the PC's first eight lines (ports 20h and 21h): a line
// raised waits in the request register until the CPU takes it, unless masked or a line of
// the same or a higher priority (a lower number) is still in service; the handler's
// end-of-interrupt (20h to port 20h) frees it.
#include <cstdint>

namespace quorvex::pc {

class InterruptController {
  public:
    static constexpr std::uint16_t CommandPort = 0x20, DataPort = 0x21;

    void raise(int line) { requests_ |= static_cast<std::uint8_t>(1u << line); }
    // Whether a line waits that the CPU should take now (when its interrupts are on).
    bool waiting() const { return next() >= 0; }
    // Takes the waiting line into service; gives its vector.
    std::uint8_t acknowledge();
    bool requested(int line) const { return (requests_ >> line) & 1; }
    bool inService(int line) const { return (inService_ >> line) & 1; }
    bool masked(int line) const { return (mask_ >> line) & 1; }

    std::uint8_t read(std::uint16_t port) const;
    void write(std::uint16_t port, std::uint8_t value);

  private:
    int next() const;
    void endOfInterrupt();

    std::uint8_t requests_ = 0, inService_ = 0, mask_ = 0;
    std::uint8_t base_ = 0x08;  // the vector of line 0
    bool readInService_ = false;
    // The initialisation word port 21h takes next.
    enum class Step { None, Vector, Cascade, Mode };
    Step step_ = Step::None;
    bool cascaded_ = false, fourthWord_ = false;
};

}  // namespace quorvex::pc

/*
 * Arbitrates eight interrupt lines held as bits in three bytes: requested, in service and masked.
 * next picks a line, acknowledge moves it from requests_ to inService_, and there it holds back
 * itself and the higher numbers until an end-of-interrupt comes through write. write also runs the
 * initialisation sequence, in which step_ decides what a byte at the data port means.
 */
#include "machine/pc/pic/interrupt_controller.h"

namespace quorvex::pc {

namespace {
constexpr std::uint8_t Initialise = 0x10, WantsFourth = 0x01, Single = 0x02;
constexpr std::uint8_t NonSpecificEoi = 0x20, SpecificEoi = 0x60, EoiBits = 0xE0;
constexpr std::uint8_t ReadRegister = 0x0A, ReadRegisterMask = 0x0E;  // OCW3: bit 0 ISR
}  // namespace

int InterruptController::next() const {
    std::uint8_t ready = requests_ & static_cast<std::uint8_t>(~mask_);
    for (int line = 0; line < 8; ++line) {
        if ((inService_ >> line) & 1) return -1;  // a line before it is being served
        if ((ready >> line) & 1) return line;
    }
    return -1;
}

std::uint8_t InterruptController::acknowledge() {
    int line = next();
    if (line < 0) return static_cast<std::uint8_t>(base_ + 7);  // a spurious interrupt
    requests_ &= static_cast<std::uint8_t>(~(1u << line));
    inService_ |= static_cast<std::uint8_t>(1u << line);
    return static_cast<std::uint8_t>(base_ + line);
}

// Frees the lowest number in service. With nested handlers that is the line taken last, since only
// a lower number can break in.
void InterruptController::endOfInterrupt() {
    for (int line = 0; line < 8; ++line) {
        if ((inService_ >> line) & 1) {
            inService_ &= static_cast<std::uint8_t>(~(1u << line));
            return;
        }
    }
}

std::uint8_t InterruptController::read(std::uint16_t port) const {
    if (port == DataPort) return mask_;
    return readInService_ ? inService_ : requests_;
}

void InterruptController::write(std::uint16_t port, std::uint8_t value) {
    if (port == CommandPort) {
        // Tested before the other commands, whose bits overlap: 11h announces both a cascade and a
        // fourth word, 13h only the fourth.
        if (value & Initialise) {
            mask_ = 0;
            inService_ = 0;
            requests_ = 0;
            readInService_ = false;
            fourthWord_ = (value & WantsFourth) != 0;
            cascaded_ = (value & Single) == 0;
            step_ = Step::Vector;
            return;
        }
        if ((value & EoiBits) == NonSpecificEoi) {
            endOfInterrupt();
        } else if ((value & EoiBits) == SpecificEoi) {
            inService_ &= static_cast<std::uint8_t>(~(1u << (value & 7)));
        } else if ((value & ReadRegisterMask) == ReadRegister) {
            readInService_ = (value & 1) != 0;
        }
        return;
    }
    switch (step_) {
        case Step::Vector:
            base_ = value & 0xF8;
            step_ = cascaded_ ? Step::Cascade : fourthWord_ ? Step::Mode : Step::None;
            return;
        case Step::Cascade:
            // The byte's value is not kept, but it must be counted as a step, or it would be
            // stored as the mask.
            step_ = fourthWord_ ? Step::Mode : Step::None;
            return;
        case Step::Mode:
            step_ = Step::None;
            return;
        case Step::None:
            mask_ = value;
            return;
    }
}

}  // namespace quorvex::pc

#include "machine/pc/chipset/chipset.h"

namespace quorvex::pc {

namespace {
constexpr std::uint16_t SystemControlPort = 0x61;
constexpr std::uint8_t RefreshBit = 0x10;  // toggles as memory is refreshed
constexpr std::uint8_t ToneOutBit = 0x20;  // channel 2's output
constexpr int MostOwedTicks = 4;
constexpr std::uint8_t Gate = 0x01, SpeakerData = 0x02;
// Pitches outside these are not heard as tones.
constexpr double LowestHertz = 20, HighestHertz = 20000;
// A span over which bit 1 moved by hand is counted.
constexpr std::int64_t HandSpanMs = 20;
}  // namespace

bool Chipset::owns(std::uint16_t port) {
    return port == InterruptController::CommandPort || port == InterruptController::DataPort ||
           (port >= IntervalTimer::FirstPort && port <= IntervalTimer::ControlPort) ||
           port == SystemControlPort || port == KeyboardController::DataPort ||
           port == KeyboardController::StatusPort;
}

void Chipset::update() {
    untilLook_ = InstructionsPerLook;
    owedTicks_ += timer_.ticksDue();
    if (owedTicks_ > MostOwedTicks) owedTicks_ = MostOwedTicks;
    // The request register holds one raise: a period that ended before the last was taken
    // waits its turn.
    if (owedTicks_ > 0 && !pic_.requested(TimerLine)) {
        pic_.raise(TimerLine);
        --owedTicks_;
    }
    if (keyboard_.hasWaiting() && keyboard_.status() == 0 && !pic_.requested(KeyboardLine) &&
        !pic_.inService(KeyboardLine)) {
        keyboard_.sendNext();
        pic_.raise(KeyboardLine);
    }
}

std::uint8_t Chipset::read(std::uint16_t port) {
    if (port == KeyboardController::DataPort) return keyboard_.readData();
    if (port == KeyboardController::StatusPort) return keyboard_.status();
    if (port == SystemControlPort) {
        refreshToggle_ ^= RefreshBit;
        std::uint8_t out = (systemControl_ & 1) ? ToneOutBit & (refreshToggle_ << 1) : 0;
        return static_cast<std::uint8_t>((systemControl_ & 0x0F) | refreshToggle_ | out);
    }
    if (port >= IntervalTimer::FirstPort && port <= IntervalTimer::ControlPort)
        return timer_.read(port);
    return pic_.read(port);
}

void Chipset::write(std::uint16_t port, std::uint8_t value) {
    // The keyboard's commands (its lights, its rate) change nothing here.
    if (port == KeyboardController::DataPort || port == KeyboardController::StatusPort) return;
    if (port == SystemControlPort) {
        if ((value & Gate) == 0 && ((value ^ systemControl_) & SpeakerData) != 0) ++handMoves_;
        systemControl_ = value;
        return;
    }
    if (port >= IntervalTimer::FirstPort && port <= IntervalTimer::ControlPort) {
        timer_.write(port, value);
        return;
    }
    pic_.write(port, value);
}

}  // namespace quorvex::pc

namespace quorvex::pc {

int Chipset::speakerHertz(std::int64_t nowMs) {
    if ((systemControl_ & (Gate | SpeakerData)) == (Gate | SpeakerData)) {
        double hertz = timer_.hertz(2);
        return hertz >= LowestHertz && hertz <= HighestHertz ? static_cast<int>(hertz + 0.5) : 0;
    }
    std::int64_t span = nowMs - handSince_;
    if (span >= HandSpanMs) {
        // Two moves a cycle.
        double hertz = handMoves_ * 1000.0 / 2 / static_cast<double>(span);
        handHertz_ = hertz >= LowestHertz && hertz <= HighestHertz ? static_cast<int>(hertz) : 0;
        handMoves_ = 0;
        handSince_ = nowMs;
    }
    return handHertz_;
}

}  // namespace quorvex::pc

#include "frontends/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "frontends/terminal/input_decoder.h"

namespace quorvex::terminal {

namespace {
// How long an Esc byte waits for the rest of a sequence before it counts as the Esc key.
constexpr int EscapeDelayMs = 25;
}  // namespace

TerminalInput::TerminalInput(const pc::Clock& clock, int wakeDescriptor,
                             std::function<void()> onWake)
    : clock_(clock), wakeDescriptor_(wakeDescriptor), onWake_(std::move(onWake)) {}

std::optional<InputEvent> TerminalInput::waitEvent(int timeoutMs) {
    const std::int64_t deadline = clock_.milliseconds() + std::max(timeoutMs, 0);
    for (;;) {
        if (auto event = takeDecoded()) return event;
        if (closed_) {
            InputEvent close;
            close.kind = InputEvent::Kind::Close;
            return close;
        }
        std::int64_t now = clock_.milliseconds();
        int wait = static_cast<int>(std::max<std::int64_t>(deadline - now, 0));
        // A waiting Esc byte wakes the wait when its delay is up.
        if (!pending_.empty()) wait = std::min(wait, escapeDelayLeft(now));
        pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}};
        int ready = poll(watched, 2, wait);
        if (ready < 0) {
            if (errno != EINTR) closed_ = true;
            continue;
        }
        if (ready == 0) {
            if (clock_.milliseconds() >= deadline) return takeDecoded();
            continue;
        }
        if (watched[1].revents & POLLIN) onWake_();
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) closed_ = !readBytes();
    }
}

std::optional<InputEvent> TerminalInput::takeDecoded() {
    if (!pending_.empty()) {
        bool delayPassed = escapeDelayLeft(clock_.milliseconds()) == 0;
        DecodedInput input = decodeTerminalInput(
            pending_, delayPassed ? Arrival::NothingFollows : Arrival::MoreMayFollow);
        pending_.erase(0, input.consumed);
        for (InputEvent& event : input.events) decoded_.push_back(std::move(event));
    }
    if (decoded_.empty()) return std::nullopt;
    InputEvent event = std::move(decoded_.front());
    decoded_.pop_front();
    return event;
}

bool TerminalInput::readBytes() {
    char bytes[4096];
    ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0) return errno == EINTR || errno == EAGAIN;
    if (count == 0) return false;
    pending_.append(bytes, static_cast<std::size_t>(count));
    lastByteAt_ = clock_.milliseconds();
    return true;
}

int TerminalInput::escapeDelayLeft(std::int64_t now) const {
    return static_cast<int>(
        std::clamp<std::int64_t>(lastByteAt_ + EscapeDelayMs - now, 0, EscapeDelayMs));
}

}  // namespace quorvex::terminal

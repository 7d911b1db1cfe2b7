#include "frontends/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "frontends/terminal/input_decoder.h"

namespace quorvex::terminal {

namespace {
// How long an Esc byte waits for the rest of a sequence before it counts as the Esc key.
constexpr int EscapeDelayMs = 25;
}  // namespace

TerminalInput::TerminalInput(const pc::Clock& clock, TerminalCharset charset, int wakeDescriptor,
                             OnWake onWake)
    : clock_(clock),
      charset_(std::move(charset)),
      wakeDescriptor_(wakeDescriptor),
      onWake_(std::move(onWake)) {}

std::optional<InputEvent> TerminalInput::waitEvent(std::optional<std::int64_t> untilMs) {
    for (;;) {
        if (woken_) return std::exchange(woken_, std::nullopt);
        if (auto event = takeDecoded()) return event;
        if (closed_) {
            // Gone: there is no one left to ask anything.
            InputEvent hangup;
            hangup.kind = InputEvent::Kind::Hangup;
            return hangup;
        }
        std::int64_t now = clock_.milliseconds();
        if (untilMs && now >= *untilMs && pending_.empty()) {
            // A poll still takes what the terminal has already sent.
            if (!readWaiting(0)) return takeDecoded();
            continue;
        }
        // -1: no limit. Bytes still waiting for the rest of a sequence wake the wait when the
        // escape delay is up (and only then: once it is past they wait for more bytes).
        int wait =
            untilMs ? static_cast<int>(std::clamp<std::int64_t>(*untilMs - now, 0, 1 << 30)) : -1;
        int escapeLeft = pending_.empty() ? 0 : escapeDelayLeft(now);
        if (escapeLeft > 0) wait = wait < 0 ? escapeLeft : std::min(wait, escapeLeft);
        if (!readWaiting(wait) && untilMs && clock_.milliseconds() >= *untilMs)
            return takeDecoded();
    }
}

bool TerminalInput::readWaiting(int waitMs) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}};
    int ready = poll(watched, 2, waitMs);
    if (ready < 0) {
        if (errno != EINTR) closed_ = true;
        return closed_;
    }
    if (ready == 0) return false;
    if (watched[1].revents & POLLIN) {
        if (std::optional<InputEvent> event = onWake_(); event && !woken_) woken_ = event;
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) closed_ = !readBytes();
    return true;
}

std::optional<InputEvent> TerminalInput::takeDecoded() {
    if (!pending_.empty()) {
        // Bytes the terminal sent while the program was busy elsewhere follow the ones held,
        // however long ago they came: they are read before an Esc is taken alone.
        bool delayPassed = escapeDelayLeft(clock_.milliseconds()) == 0 && nothingMoreWaiting();
        DecodedInput input = decodeTerminalInput(
            pending_, delayPassed ? Arrival::NothingFollows : Arrival::MoreMayFollow, charset_,
            carry_);
        pending_.erase(0, input.consumed);
        carry_ = input.carry;
        for (InputEvent& event : input.events) decoded_.push_back(std::move(event));
    }
    if (decoded_.empty()) return std::nullopt;
    InputEvent event = std::move(decoded_.front());
    decoded_.pop_front();
    return event;
}

bool TerminalInput::nothingMoreWaiting() {
    pollfd watched{STDIN_FILENO, POLLIN, 0};
    if (poll(&watched, 1, 0) <= 0 || !(watched.revents & POLLIN)) return true;
    closed_ = !readBytes();
    return closed_;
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

#pragma once
// A front end for the benchmarks of full-screen programs: it shows nothing, hands over the
// given keys one at a time, and notes the moment the program first waits for each one, so
// the time a key took is the span between two waits. With no keys left it closes.
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "machine/frontend.h"
#include "support.h"

namespace quorvex::bench {

class ScriptedKeys final : public Frontend {
  public:
    explicit ScriptedKeys(std::deque<std::string> keys) : keys_(std::move(keys)) {}

    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory&, const pc::PointerView&) override {}
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override {
        // A poll (the keep-alive, or draining what came) is no wait for a key.
        if (untilMs && *untilMs <= clock_.milliseconds()) return std::nullopt;
        waits.push_back(Clock::now());
        InputEvent event;
        if (keys_.empty()) {
            event.kind = InputEvent::Kind::Close;
        } else {
            event.key = keys_.front();
            keys_.pop_front();
        }
        return event;
    }
    void tone(int, int) override {}
    void bell() override {}

    std::vector<Clock::time_point> waits;  // when each wait for a key began

  private:
    std::deque<std::string> keys_;
    pc::HostClock clock_;
};

inline double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace quorvex::bench

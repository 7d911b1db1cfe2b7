#pragma once
// The test front end: scripted clicks and keys at virtual times, a virtual clock, recorded
// tones, and the cells as last shown. When the program waits for input the script does not
// have (with no limit, or timed waits for a minute), the wait ends with ScriptExhausted
// instead of hanging.
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "machine/frontend.h"
#include "machine/pc/clock.h"

namespace quorvex {

struct ScriptExhausted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptFrontend final : public Frontend {
  public:
    // A step takes effect `afterMs` after the previous one (or after the start).
    static constexpr int DefaultStepMs = 1000;
    // A click holds its button this long.
    static constexpr int ClickHoldMs = 100;
    // With no step left, timed waits for input this long end the script.
    static constexpr int ExhaustedAfterMs = 60000;

    explicit ScriptFrontend(double startSecondsSinceMidnight = 9 * 3600.0)
        : clock_(startSecondsSinceMidnight) {}

    ScriptFrontend& click(int row, int column, int button = 1, int afterMs = DefaultStepMs);
    ScriptFrontend& clickPixel(int x, int y, int button = 1, int afterMs = DefaultStepMs);
    ScriptFrontend& press(int row, int column, int button = 1, int afterMs = DefaultStepMs);
    ScriptFrontend& release(int button = 0, int afterMs = DefaultStepMs);
    ScriptFrontend& moveTo(int row, int column, int afterMs = DefaultStepMs);
    // A DOS key: one character, or code 0 and the scan code.
    ScriptFrontend& key(std::string dosKey, int afterMs = DefaultStepMs);
    ScriptFrontend& key(char character, int afterMs = DefaultStepMs);
    // One key per character, each `afterMs` after the one before (the first too).
    ScriptFrontend& type(std::string_view text, int afterMs = 50);
    ScriptFrontend& close(int afterMs = DefaultStepMs);
    // Any event, as a front end would report it.
    ScriptFrontend& add(int afterMs, InputEvent event);

    bool finished() const { return steps_.empty(); }
    std::size_t pending() const { return steps_.size(); }  // the steps not yet taken

    struct Tone {
        std::int64_t at;  // virtual milliseconds
        int hertz;        // 0 for the bell
        int durationMs;
    };
    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    int presentCount() const { return presents_; }
    // The pointer as last shown.
    const pc::PointerView& pointer() const { return pointer_; }

    pc::VirtualClock& virtualClock() { return clock_; }
    pc::Clock& clock() override { return clock_; }
    void present(const pc::VideoMemory& video, const pc::PointerView& pointer) override;
    std::optional<InputEvent> waitEvent(std::optional<std::int64_t> untilMs) override;
    void tone(int hertz, int durationMs) override;
    void bell() override;

  private:
    struct Step {
        std::int64_t at;
        InputEvent event;
    };
    std::string describeWait() const;

    pc::VirtualClock clock_;
    std::deque<Step> steps_;
    std::int64_t lastStepAt_ = 0;
    std::int64_t idleSince_ = 0;
    std::vector<Tone> tones_;
    const pc::VideoMemory* lastVideo_ = nullptr;
    int presents_ = 0;
    pc::PointerView pointer_;
};

}  // namespace quorvex

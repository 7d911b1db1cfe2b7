/*
 * Plays a queue of input steps against a virtual clock in place of a user. The builder methods
 * funnel into add, which stamps each step with its due time; waitEvent later takes steps from the
 * front and advances the clock to them without real waiting. Tones and bells are logged with the
 * clock's time, and the last shown video is remembered so that a script that runs dry can report
 * the screen.
 */
#include "frontends/script/script_frontend.h"

#include <algorithm>

#include "machine/pc/video.h"

namespace quorvex {

namespace {
InputEvent pointerEvent(InputEvent::Kind kind, int button) {
    InputEvent event;
    event.kind = kind;
    event.button = button;
    return event;
}
}  // namespace

ScriptFrontend& ScriptFrontend::add(int afterMs, InputEvent event) {
    // Delays add up from step to step, not from the clock: two default clicks press at 1000 and
    // 2100 and release at 1100 and 2200. A step already overdue is handed out at once.
    lastStepAt_ += afterMs;
    steps_.push_back(Step{lastStepAt_, std::move(event)});
    return *this;
}

ScriptFrontend& ScriptFrontend::press(int row, int column, int button, int afterMs) {
    InputEvent event = pointerEvent(InputEvent::Kind::Press, button);
    event.cell = std::pair{row, column};
    return add(afterMs, event);
}

ScriptFrontend& ScriptFrontend::release(int button, int afterMs) {
    return add(afterMs, pointerEvent(InputEvent::Kind::Release, button));
}

ScriptFrontend& ScriptFrontend::click(int row, int column, int button, int afterMs) {
    press(row, column, button, afterMs);
    return release(button, ClickHoldMs);
}

ScriptFrontend& ScriptFrontend::clickPixel(int x, int y, int button, int afterMs) {
    InputEvent event = pointerEvent(InputEvent::Kind::Press, button);
    event.pixel = std::pair{x, y};
    add(afterMs, event);
    return release(button, ClickHoldMs);
}

ScriptFrontend& ScriptFrontend::moveTo(int row, int column, int afterMs) {
    InputEvent event = pointerEvent(InputEvent::Kind::Move, 0);
    event.cell = std::pair{row, column};
    return add(afterMs, event);
}

ScriptFrontend& ScriptFrontend::key(std::string dosKey, int afterMs) {
    InputEvent event;
    event.key = std::move(dosKey);
    return add(afterMs, event);
}

ScriptFrontend& ScriptFrontend::key(char character, int afterMs) {
    return key(std::string(1, character), afterMs);
}

ScriptFrontend& ScriptFrontend::type(std::string_view text, int afterMs) {
    for (char character : text) key(character, afterMs);
    return *this;
}

ScriptFrontend& ScriptFrontend::close(int afterMs) {
    return add(afterMs, pointerEvent(InputEvent::Kind::Close, 0));
}

void ScriptFrontend::present(const pc::VideoMemory& video, const pc::PointerView& pointer) {
    // The address is kept, not a copy, so the video must outlive its use in describeWait, which
    // shows the cells as they are by then.
    lastVideo_ = &video;
    pointer_ = pointer;
    ++presents_;
}

std::optional<InputEvent> ScriptFrontend::waitEvent(std::optional<std::int64_t> untilMs) {
    std::int64_t now = clock_.milliseconds();
    if (!steps_.empty()) {
        std::int64_t due = steps_.front().at;
        // A step due after the limit stays queued: with a step at 1000 and a limit of 400 the
        // clock goes to 400 and nothing is returned. A step due exactly at the limit is delivered.
        if (untilMs && due > *untilMs) {
            if (*untilMs > now) clock_.advance(*untilMs - now);
            return std::nullopt;
        }
        if (due > now) clock_.advance(due - now);
        InputEvent event = std::move(steps_.front().event);
        steps_.pop_front();
        idleSince_ = clock_.milliseconds();
        return event;
    }
    if (!untilMs) throw ScriptExhausted(describeWait());
    if (*untilMs > now) {
        // The span counts from the last event taken: after one at 5000, a timed wait begun at
        // 65000 or later throws.
        if (now - idleSince_ >= ExhaustedAfterMs) throw ScriptExhausted(describeWait());
        clock_.advance(*untilMs - now);
    }
    return std::nullopt;
}

void ScriptFrontend::tone(int hertz, int durationMs) {
    tones_.push_back(Tone{clock_.milliseconds(), hertz, durationMs});
}

void ScriptFrontend::bell() {
    tones_.push_back(Tone{clock_.milliseconds(), 0, 0});
}

std::string ScriptFrontend::describeWait() const {
    std::string text = "the script has no more input and the program is waiting for some";
    if (!lastVideo_) return text;
    text += "; the screen:\n";
    for (int row = 1; row <= lastVideo_->rows(); ++row) {
        std::string line;
        for (int column = 1; column <= lastVideo_->columns(); ++column)
            line.push_back(static_cast<char>(lastVideo_->cell(row, column).character));
        // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        if (row < 10) text += ' ';
        text += std::to_string(row);
        text += '|';
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace quorvex

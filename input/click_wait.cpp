#include "input/click_wait.h"

#include <cmath>
#include <string>

#include "core/shell.h"

namespace quorvex {

namespace {
constexpr char Escape = 27;
constexpr double SecondsPerDay = 86400.0;
constexpr long PauseHundredths = 50;

// Balances the driver's show with a hide, however the wait ends.
class VisiblePointer {
  public:
    explicit VisiblePointer(pc::MouseDriver& mouse) : mouse_(mouse) { mouse_.show(); }
    ~VisiblePointer() { mouse_.hide(); }
    VisiblePointer(const VisiblePointer&) = delete;
    VisiblePointer& operator=(const VisiblePointer&) = delete;

  private:
    pc::MouseDriver& mouse_;
};

pc::MouseStatus waitForButtonOrEscape(Machine& machine, Console& console, int& button) {
    VisiblePointer pointer(machine.mouse());
    for (;;) {
        pc::MouseStatus status = machine.queryMouse();
        button = status.buttons;
        if (button == pc::button::Left) console.playTone(1400, 1);
        if (button == pc::button::Right) console.playTone(800, 1);
        std::string key = console.pollKey();
        if (!key.empty() && key.front() == Escape) {
            console.playTone(80, 2);
            button = pc::button::Right;
        }
        if (button != 0) return status;
        // Sleeps until a key or a button comes.
        machine.waitForInput();
    }
}

// The clock of the day wraps at midnight; the pause still ends half a second on. It sleeps
// for what is left of it at each look at the clock. A click made during the pause (the second
// press of a double click) belongs to the screen it was made on and is dropped; a button
// still held at its end counts at the next wait.
void pauseHalfASecond(Machine& machine, Console& console) {
    double start = console.clockSeconds();
    for (;;) {
        double elapsed = console.clockSeconds() - start;
        if (elapsed < 0) elapsed += SecondsPerDay;
        long left = PauseHundredths - std::lround(elapsed * 100.0);
        if (left <= 0) break;
        console.idle(static_cast<int>(left) * 10);
    }
    machine.pump();
    machine.mouse().forgetReleasedPresses();
}
}  // namespace

int rowFromPixel(int y) {
    return static_cast<int>(std::floor(y * 43.0 / 342.0)) + 1;
}

int columnFromPixel(int x) {
    return static_cast<int>(std::floor(x * 80.0 / 640.0)) + 1;
}

ClickEvent waitClick(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ClickEvent event;
    pc::MouseStatus status = waitForButtonOrEscape(shell.machine, shell.console, event.button);
    event.column = columnFromPixel(status.x);
    event.row = rowFromPixel(status.y);
    pauseHalfASecond(shell.machine, shell.console);
    return event;
}

}  // namespace quorvex

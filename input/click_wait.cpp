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
    pc::MouseStatus status;
    button = 0;
    while (button == 0) {
        status = machine.queryMouse();
        button = status.buttons;
        if (button == pc::button::Left) console.playTone(1400, 1);
        if (button == pc::button::Right) console.playTone(800, 1);
        std::string key = console.pollKey();
        if (!key.empty() && key.front() == Escape) {
            console.playTone(80, 2);
            button = pc::button::Right;
        }
    }
    return status;
}

// The clock of the day wraps at midnight; the pause still ends half a second on.
void pauseHalfASecond(Console& console) {
    double start = console.clockSeconds();
    for (;;) {
        double elapsed = console.clockSeconds() - start;
        if (elapsed < 0) elapsed += SecondsPerDay;
        if (std::lround(elapsed * 100.0) >= PauseHundredths) return;
        console.idle();
    }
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
    pauseHalfASecond(shell.console);
    return event;
}

}  // namespace quorvex

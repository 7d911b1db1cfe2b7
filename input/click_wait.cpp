#include "input/click_wait.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/shell.h"

namespace quorvex {

namespace {
constexpr char Escape = 27;
constexpr std::int64_t PauseMs = 500;

// Balances the driver's show with a hide, however the wait ends; the screen's Tab stops hold
// while it is shown, and those of a wait it runs within (the help over a panel) come back.
class VisiblePointer {
  public:
    VisiblePointer(pc::MouseDriver& mouse, const std::vector<std::pair<int, int>>& tabStops)
        : mouse_(mouse), outerStops_(mouse.tabStops()) {
        mouse_.show();
        mouse_.setTabStops(tabStops);
    }
    ~VisiblePointer() {
        mouse_.setTabStops(std::move(outerStops_));
        mouse_.hide();
    }
    VisiblePointer(const VisiblePointer&) = delete;
    VisiblePointer& operator=(const VisiblePointer&) = delete;

  private:
    pc::MouseDriver& mouse_;
    std::vector<std::pair<int, int>> outerStops_;
};

struct Taken {
    ClickEvent event;
    std::int64_t pressedAtMs = 0;  // where the pause is counted from
};

ClickEvent eventAt(int x, int y, int button) {
    return ClickEvent{rowFromPixel(y), columnFromPixel(x), button};
}

// Esc wins over a press taken in the same pass; any other key waits for the next pass, so a
// key typed among quick clicks is not lost to them.
bool escapeWaiting(Machine& machine) {
    const std::string* key = machine.keyboard().peek();
    return key && key->front() == Escape;
}

Taken waitForButtonOrEscape(Shell& shell, const ClickWaitExtras& extras) {
    Machine& machine = shell.machine;
    Console& console = shell.console;
    VisiblePointer pointer(machine.mouse(), extras.tabStops);
    std::optional<std::pair<int, int>> pointerCell;
    for (;;) {
        machine.pump();
        std::int64_t now = machine.clock().milliseconds();
        std::optional<pc::Press> press = machine.mouse().takePress();
        std::optional<std::int64_t> holdRepeatsAt;
        if (press && press->held && now < shell.lastPressTakenMs + PauseMs) {
            holdRepeatsAt = shell.lastPressTakenMs + PauseMs;
            press.reset();
        }
        if (press) {
            if (press->buttons == pc::button::Left) console.playTone(1400, 1);
            if (press->buttons == pc::button::Right) console.playTone(800, 1);
            Taken taken{eventAt(press->x, press->y, press->buttons), press->atMs};
            if (escapeWaiting(machine)) {
                console.pollKey();
                console.playTone(80, 2);
                taken.event.button = pc::button::Right;
            }
            return taken;
        }
        std::string key = console.pollKey();
        pc::PointerView at = machine.mouse().view();
        if (!key.empty() && key.front() == Escape) {
            console.playTone(80, 2);
            return Taken{eventAt(at.x, at.y, pc::button::Right), now};
        }
        if (!key.empty() && extras.key) {
            if (std::optional<ClickEvent> click = extras.key(key)) {
                console.playTone(1400, 1);
                return Taken{*click, now};
            }
            at = machine.mouse().view();
        }
        std::pair cell{rowFromPixel(at.y), columnFromPixel(at.x)};
        if (extras.pointerOn && cell != pointerCell) {
            pointerCell = cell;
            extras.pointerOn(cell.first, cell.second);
        }
        // Sleeps until a key, a press or a move comes, or a held button repeats.
        machine.waitForInput(holdRepeatsAt);
    }
}

// A press made during the pause belongs to the screen it was made on, and the next wait on
// that screen takes it; one made on a screen gone is dropped there.
void pauseFrom(Machine& machine, std::int64_t pressedAtMs) {
    machine.sleepUntil(pressedAtMs + PauseMs);
}
}  // namespace

int rowFromPixel(int y) {
    return static_cast<int>(std::floor(y * 43.0 / 342.0)) + 1;
}

int columnFromPixel(int x) {
    return static_cast<int>(std::floor(x * 80.0 / 640.0)) + 1;
}

ClickEvent waitClick(Shell& shell, const ClickWaitExtras& extras) {
    auto scope = shell.region(location::Shared);
    Taken taken = waitForButtonOrEscape(shell, extras);
    shell.lastPressTakenMs = taken.pressedAtMs;
    if (shell.clickPace == ClickPace::Paused) pauseFrom(shell.machine, taken.pressedAtMs);
    return taken.event;
}

}  // namespace quorvex

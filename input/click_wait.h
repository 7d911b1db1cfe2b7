#pragma once
// waitClick: the one way the shell waits for a choice on the screen. Shows the pointer, waits
// for a button or Esc, hides the pointer, turns the pixel into a text cell and pauses half a
// second from the press. Presses are taken in the order they were made, each once, and only
// those made on the screen the wait waits on.
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvex {
struct Shell;

struct ClickEvent {
    int row = 0;     // floor(y * 43 / 342) + 1
    int column = 0;  // floor(x * 80 / 640) + 1
    int button = 0;  // 1 left, 2 right or Esc, 4 middle, sums
};

// What a screen adds to its wait: keys of its own, and a look at what the pointer is on.
struct ClickWaitExtras {
    // A key other than Esc, which the wait would drop: the left click it stands for, or none
    // (it has done what it does, or means nothing here).
    std::function<std::optional<ClickEvent>(std::string_view key)> key;
    // The pointer is on this cell (as a click there would give it), at the start and at each
    // move while the wait runs.
    std::function<void(int row, int column)> pointerOn;
    // The cells Tab and Shift+Tab go across (row, column), in reading order; the driver takes
    // them with the keys that move the pointer, so they act in the order typed.
    std::vector<std::pair<int, int>> tabStops;
};

int rowFromPixel(int y);
int columnFromPixel(int x);
ClickEvent waitClick(Shell& shell, const ClickWaitExtras& extras = {});

}  // namespace quorvex

#pragma once
// waitClick: the one way the shell waits for a choice on the screen. Shows the pointer, waits
// for a button or Esc, hides the pointer, turns the pixel into a text cell and pauses half a
// second.
namespace quorvex {
struct Shell;

struct ClickEvent {
    int row = 0;     // floor(y * 43 / 342) + 1
    int column = 0;  // floor(x * 80 / 640) + 1
    int button = 0;  // 1 left, 2 right or Esc, 4 middle, sums
};

int rowFromPixel(int y);
int columnFromPixel(int x);
ClickEvent waitClick(Shell& shell);

}  // namespace quorvex

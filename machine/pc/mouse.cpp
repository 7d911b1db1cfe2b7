/*
 * Tracks the pointer's position and the held buttons, and queues presses with their place, screen
 * and time until they are taken. The front end reports movement and buttons; the queue is emptied
 * by query, which merges all waiting presses, or by takePress, which hands them out singly, so a
 * press taken by one is not seen by the other. Keys given to takeKey become moves or a press on
 * the same path, and movedByKeys_ remembers whether the keys placed the pointer last.
 */
#include "machine/pc/mouse.h"

#include <algorithm>

#include "machine/pc/keyboard.h"

namespace quorvex::pc {

namespace {
constexpr int PageRows = 10;
constexpr char Enter = 13;
constexpr char Space = ' ';
constexpr char Tab = 9;
constexpr char ShiftTab = 15;  // its scan code

int cellWidth(const VideoMemory& video) {
    return video.geometry().cellWidth;
}

int cellHeight(const VideoMemory& video) {
    return video.geometry().cellHeight;
}

bool isTabKey(std::string_view key) {
    return key == std::string_view(&Tab, 1) || key == extendedKey(ShiftTab);
}
}  // namespace

bool isPointerKey(std::string_view key) {
    if (key.size() == 1) return key.front() == Enter || key.front() == Space;
    if (key.size() != 2 || key.front() != '\0') return false;
    switch (key.back()) {
        case scan::Up:
        case scan::Down:
        case scan::Left:
        case scan::Right:
        case scan::PageUp:
        case scan::PageDown:
        case scan::Home:
        case scan::End:
            return true;
        default:
            return false;
    }
}

MouseDriver::MouseDriver(const VideoMemory& video, const Clock& clock)
    : video_(video), clock_(clock) {
    centre();
}

MouseStatus MouseDriver::query() {
    MouseStatus status{held_, x_, y_};
    // A left click already released still gives buttons = 1 in this query and 0 in the next. The
    // position reported is the present one, not that of the press.
    for (const Press& press : presses_) status.buttons |= press.buttons;
    presses_.clear();
    return status;
}

std::optional<Press> MouseDriver::takePress() {
    std::uint64_t screen = video_.screen();
    while (!presses_.empty()) {
        Press press = presses_.front();
        presses_.pop_front();
        if (press.screen == screen) return press;
    }
    // Reached only with the queue empty. With heldScreen_ 4 and screen 5 nothing is returned, so a
    // button held across a change of screen does not act on the new one.
    if (held_ != 0 && heldScreen_ == screen)
        return Press{held_, x_, y_, screen, clock_.milliseconds(), true};
    return std::nullopt;
}

void MouseDriver::press(int buttonBit) {
    // A button pressed while the one before is still held and waiting makes one chord with it.
    if (!presses_.empty()) {
        Press& last = presses_.back();
        // Joins only a new button to a press whose buttons are all still down, on the same screen.
        // Left (1), then Right (2) with left held, turns the waiting press into 3. Had left been
        // released, held_ would be 0 and right would get a press of its own.
        if (!(last.buttons & buttonBit) && (last.buttons & held_) == last.buttons &&
            last.screen == shownScreen_) {
            last.buttons |= buttonBit;
            held_ |= buttonBit;
            return;
        }
    }
    held_ |= buttonBit;
    heldScreen_ = shownScreen_;
    // held_ is already updated, so a press beyond the limit is not queued but its button still
    // counts as down.
    if (presses_.size() < MostPresses)
        presses_.push_back(Press{held_, x_, y_, shownScreen_, clock_.milliseconds()});
}

void MouseDriver::release(int buttonBit) {
    held_ &= buttonBit == 0 ? 0 : ~buttonBit;
}

void MouseDriver::reportButtonsDown(int buttonBits) {
    // The AND can only clear bits: a button reported down that is not held has to come through
    // press.
    held_ &= buttonBits;
}

void MouseDriver::moveToPixel(int x, int y) {
    x_ = std::clamp(x, 0, video_.pixelWidth() - 1);
    y_ = std::clamp(y, 0, video_.pixelHeight() - 1);
    movedByKeys_ = false;
}

void MouseDriver::moveToCell(int row, int column) {
    // Cells count from 1. With cells 8 wide, column 3 gives 2 * 8 + 4 = 20, and pointerColumn
    // turns that back into 20 / 8 + 1 = 3.
    moveToPixel((column - 1) * cellWidth(video_) + cellWidth(video_) / 2,
                (row - 1) * cellHeight(video_) + cellHeight(video_) / 2);
}

void MouseDriver::centre() {
    moveToPixel(video_.pixelWidth() / 2, video_.pixelHeight() / 2);
    ++placements_;
}

bool MouseDriver::takeKey(std::string_view key) {
    if (!pointerVisible() || !keysDrivePointer_) return false;
    if (isTabKey(key) && !tabStops_.empty()) {
        tab(key.size() == 1);
        return true;
    }
    if (!isPointerKey(key)) return false;
    if (key.size() == 1) {
        if (!movedByKeys_) return false;  // it would click where the user sees no pointer
        // The release follows at once, so the left button does not stay held; the queued press
        // alone carries the click.
        press(button::Left);
        release(button::Left);
        return true;
    }
    int row = pointerRow();
    int column = pointerColumn();
    // row and column may leave the screen here and are clamped after the switch: PgUp from row 4
    // gives -6, then 1.
    switch (key.back()) {
        case scan::Up:
            --row;
            break;
        case scan::Down:
            ++row;
            break;
        case scan::Left:
            --column;
            break;
        case scan::Right:
            ++column;
            break;
        case scan::PageUp:
            row -= PageRows;
            break;
        case scan::PageDown:
            row += PageRows;
            break;
        case scan::Home:
            column = 1;
            break;
        default:  // End
            column = video_.columns();
            break;
    }
    placeAtCell(std::clamp(row, 1, video_.rows()), std::clamp(column, 1, video_.columns()));
    return true;
}

int MouseDriver::pointerRow() const {
    // Pixels below the last full row count as that row: with cells 8 high and 43 rows in 350
    // pixels, y = 349 gives 44, held to 43.
    return std::min(y_ / cellHeight(video_) + 1, video_.rows());
}

int MouseDriver::pointerColumn() const {
    return x_ / cellWidth(video_) + 1;
}

PointerView MouseDriver::view() const {
    return PointerView{pointerVisible(), movedByKeys_,    x_,         y_,
                       pointerRow(),     pointerColumn(), placements_};
}

// Needs at least one stop, which takeKey checks, and stops sorted by row, then column, as the
// searches compare pairs. A stop under the pointer is passed over: with stops (2,5) and (4,1) and
// the keys having put the pointer on (2,5), Tab goes to (4,1), and the next Tab goes round to
// (2,5).
void MouseDriver::tab(bool forward) {
    PointerCell pointer{pointerRow(), pointerColumn()};
    PointerCell stop;
    if (forward) {
        auto after = movedByKeys_ ? std::upper_bound(tabStops_.begin(), tabStops_.end(), pointer)
                                  : tabStops_.begin();
        stop = after == tabStops_.end() ? tabStops_.front() : *after;
    } else {
        auto before = std::lower_bound(tabStops_.begin(), tabStops_.end(), pointer);
        stop = !movedByKeys_ || before == tabStops_.begin() ? tabStops_.back() : *(before - 1);
    }
    placeAtCell(stop.first, stop.second);
}

void MouseDriver::placeAtCell(int row, int column) {
    moveToCell(row, column);
    // Has to follow moveToCell, which clears the flag through moveToPixel.
    movedByKeys_ = true;
    ++placements_;
}

}  // namespace quorvex::pc

/*
 * Turns keystrokes into finished input lines and passes the sound, clock and key calls on to the
 * machine. A line input loops over whole attempts: the prompt is echoed, keys are gathered and
 * echoed until Enter, and the text is then parsed as one item. A refused item prints the redo
 * message and starts again with the prompt and an empty line. Parsing happens only after Enter, so
 * typing itself is limited just by length and control codes.
 */
#include "console/console.h"

#include <optional>

#include "console/line_item.h"
#include "console/text_screen.h"
#include "machine/machine.h"
#include "machine/pc/mouse.h"

namespace quorvex {

namespace {
constexpr std::size_t LongestLine = 255;
constexpr char Backspace = 8;
constexpr char Enter = 13;
constexpr char Escape = 27;
const char* const RedoMessage = "Redo from start";

// One character at the cursor, wrapping at the end of the row (the prompt is not fitted).
void echo(TextScreen& screen, char character) {
    screen.printText(std::string_view(&character, 1), Ending::Stay);
}

// Takes back the last echoed character, across a row's start when the line had wrapped.
void unecho(TextScreen& screen, const pc::VideoMemory& video) {
    // At row 5, column 1 of an 80-column screen the character to erase is at row 4, column 80.
    // Printing the blank moves the cursor on, hence the second move back. At row 1, column 1 there
    // is nothing before the cursor.
    int row = video.cursorRow();
    int column = video.cursorColumn();
    if (column > 1) {
        --column;
    } else if (row > 1) {
        --row, column = screen.columns();
    } else {
        return;
    }
    screen.moveCursor(row, column);
    echo(screen, ' ');
    screen.moveCursor(row, column);
}

// The next key; none for Esc or a right click when those mean back. Other clicks are dropped.
std::optional<std::string> nextKey(Console& console, Machine& machine, Back back) {
    if (back == Back::Ignored) return console.waitKey();
    for (;;) {
        // Keys are polled before presses, so a key already waiting wins over a right click.
        std::string key = console.pollKey();
        if (!key.empty()) {
            if (key.front() == Escape) return std::nullopt;
            return key;
        }
        std::optional<pc::Press> press = machine.mouse().takePress();
        if (press && (press->buttons & pc::button::Right)) return std::nullopt;
        machine.waitForInput();
    }
}

// The prompt, then the typed line until Enter (none: back); the line is ended afterwards.
std::optional<std::string> readLine(Console& console, TextScreen& screen, Machine& machine,
                                    std::string_view prompt, QuestionMark questionMark, Back back) {
    for (char character : prompt) echo(screen, character);
    if (questionMark == QuestionMark::With) {
        echo(screen, '?');
        echo(screen, ' ');
    }
    std::string line;
    for (;;) {
        std::optional<std::string> key = nextKey(console, machine, back);
        if (!key) {
            screen.endLine();
            return std::nullopt;
        }
        if (key->size() != 1) continue;  // a key without a character
        char character = key->front();
        if (character == Enter) break;
        if (character == Backspace) {
            // The check on an empty line keeps Backspace from eating into the prompt.
            if (!line.empty()) line.pop_back(), unecho(screen, machine.video());
            continue;
        }
        // The cast matters where char is signed: codes from 128 up would be negative there and be
        // dropped as control codes.
        if (static_cast<unsigned char>(character) < 32) continue;
        // Tested after Enter and Backspace, so a full line can still be ended or shortened; a
        // 256th character only rings the bell.
        if (line.size() == LongestLine) {
            console.bell();
            continue;
        }
        line.push_back(character);
        echo(screen, character);
    }
    screen.endLine();
    return line;
}
}  // namespace

std::string Console::lineInputText(std::string_view prompt, QuestionMark questionMark) {
    // Dereferencing is sound because Back::Ignored leaves no path that returns none.
    return *lineInputText(prompt, questionMark, Back::Ignored);
}

std::optional<std::string> Console::lineInputText(std::string_view prompt,
                                                  QuestionMark questionMark, Back back) {
    for (;;) {
        std::optional<std::string> line =
            readLine(*this, screen_, machine_, prompt, questionMark, back);
        if (!line) return std::nullopt;
        if (std::optional<std::string> item = readTextItem(*line)) return *item;
        screen_.printText(RedoMessage, Ending::EndLine);
    }
}

double Console::lineInputNumber(std::string_view prompt, QuestionMark questionMark) {
    for (;;) {
        // Tests whether an item is present, not its value, so a typed 0 is accepted.
        if (std::optional<double> item = readNumberItem(
                *readLine(*this, screen_, machine_, prompt, questionMark, Back::Ignored)))
            return *item;
        screen_.printText(RedoMessage, Ending::EndLine);
    }
}

std::string Console::pollKey() {
    return machine_.pollKey();
}

void Console::playTone(int hertz, double ticks) {
    machine_.playTone(hertz, ticks);
}

void Console::bell() {
    machine_.bell();
}

// Starts over at midnight, so a difference taken across it comes out negative.
double Console::clockSeconds() const {
    return machine_.clock().secondsSinceMidnight();
}

std::string Console::waitKey() {
    return machine_.waitKey();
}

void Console::idle(int milliseconds) {
    machine_.sleepUntil(machine_.clock().milliseconds() + milliseconds);
}

}  // namespace quorvex

#include "screens/help_screen.h"

#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "screens/button_texts.h"

namespace quorvex {

namespace {
constexpr int TitleColour = colour::Yellow, ButtonColour = colour::LightCyan,
              TextColour = colour::White, KeysColour = colour::LightGreen,
              BackColour = colour::Yellow;
constexpr int FirstButtonRow = 3, TextColumn = 11;

const char* const Keys[] = {
    "Left click picks; right click or Esc goes back (on the drive screen it leaves).",
    "Click names to tag them, then a button; with nothing tagged COPY to UN/ZIP ask",
    "for a pattern such as *.TXT. A click on a directory opens it.",
    "Arrows, PgUp, PgDn, Home and End move the pointer; Enter or the space bar click",
    "where it shows. Tab and Shift+Tab go from name to name, then across the buttons.",
    "On the drive screen a drive's letter picks it. F1 or ? shows this help.",
    "The last row tells the file under the pointer: its path, host name, size, date.",
    "Ctrl+O shows the last screen a program left, until a key or a click.",
    "At the interpreter's prompt HELP lists its commands and HELP DIR tells DIR's.",
};

void printAt(TextScreen& screen, int row, int column, int colour, const std::string& text) {
    screen.setColour(colour);
    screen.moveCursor(row, column);
    screen.printText(text, Ending::Stay);
}

void drawHelp(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.clearScreen();
    printAt(screen, 1, 30, TitleColour, "Quorvex. THE BUTTONS AND KEYS");
    int row = FirstButtonRow;
    for (const ButtonText& text : buttonTexts()) {
        printAt(screen, row, 1, ButtonColour, text.button);
        printAt(screen, row, TextColumn, TextColour, text.help);
        ++row;
    }
    ++row;
    for (const char* line : Keys) printAt(screen, row++, 1, KeysColour, line);
    printAt(screen, row + 1, 20, BackColour, "Esc or a click goes back to where you were.");
}
}  // namespace

void showHelp(Shell& shell) {
    TextScreen::Saved shown = shell.screen.save();
    drawHelp(shell);
    waitClick(shell);
    shell.screen.restore(shown);
}

}  // namespace quorvex

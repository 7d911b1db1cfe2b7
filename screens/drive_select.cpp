#include "screens/drive_select.h"

#include <cmath>
#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "input/click_wait.h"
#include "screens/click_keys.h"

namespace quorvex {

namespace {
constexpr int TitleColour = colour::LightCyan, VersionColour = colour::Yellow,
              ButtonColour = colour::LightGreen, BannerColour = colour::White;
constexpr int WorkingDirectoryColour = colour::Yellow, OptionsColour = colour::White;
constexpr int PromptRow = 15, PromptColumn = 30, FirstButtonColumn = 2, LastButtonColumn = 79;
const char* const Title = "Quorvex.";
const char* const VersionLine = "Version 0.1, a shell for DOS drives";
const char* const TargetBanner = "** SELECT TARGET DRIVE THEN DIRECTORY **";
const char* const OptionsLine =
    "THE OPTIONS WILL RUN IF LOCATED IN THE ABOVE DIRECTORY OR THE FOLLOWING PATH:-";

void printAt(TextScreen& screen, int row, int column, int colour, const std::string& text) {
    screen.setColour(colour);
    screen.moveCursor(row, column);
    screen.printText(text, Ending::Stay);
}

void drawHeading(Shell& shell) {
    printAt(shell.screen, 8, 33, TitleColour, Title);
    printAt(shell.screen, 10, 22, VersionColour, VersionLine);
}

// DriveRow follows the prompt and its empty line.
void drawButtons(Shell& shell) {
    TextScreen& screen = shell.screen;
    screen.setColour(ButtonColour);
    screen.moveCursor(PromptRow, PromptColumn);
    screen.printText("SELECT THE DRIVE:-", Ending::EndLine);
    screen.printText("", Ending::EndLine);
    shell.state.driveRow = screen.cursorRow() + 1;
    screen.moveCursor(shell.state.driveRow, FirstButtonColumn);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        screen.printText(std::string{'[', letter, ']'}, Ending::Stay);
}

// The search path is shown as the interpreter prints it, from row 34, column 16.
void drawWorkingDirectory(Shell& shell) {
    printAt(shell.screen, 30, 20, WorkingDirectoryColour,
            "CURRENT WORKING DIRECTORY = " + shell.state.startDir);
    printAt(shell.screen, 32, 1, OptionsColour, OptionsLine);
    shell.screen.moveCursor(34, 16);
    shell.commandShell.run("PATH");
}

std::string waitForDrive(Shell& shell) {
    std::string& driveText = shell.state.driveText;
    driveText.clear();
    while (driveText.empty()) {
        ClickEvent click = waitClick(shell, driveScreenExtras(shell));
        if (click.button == pc::button::Right) throw Jump{State::Quit};
        if (click.row != shell.state.driveRow) continue;
        char letter = driveLetterAt(click.column);
        if (letter != 0) driveText = std::string{letter, ':'};
    }
    return driveText;
}
}  // namespace

char driveLetterAt(int column) {
    if (column < FirstButtonColumn || column > LastButtonColumn) return 0;
    // Single precision, nearest; a whole column never falls on a tie.
    float code = std::nearbyint(static_cast<float>(column) / 3.0f) + 64.0f;
    return static_cast<char>(code);
}

std::string selectDrive(Shell& shell) {
    drawButtons(shell);
    if (shell.state.targetMode) printAt(shell.screen, 25, 20, BannerColour, TargetBanner);
    return waitForDrive(shell);
}

State driveSelect(Shell& shell) {
    auto scope = shell.region(location::Flow);
    // It may be entered with an outside program's 80x25 screen still in force.
    shell.screen.selectScreen(Configuration::Grid80x60);
    shell.screen.clearScreen();
    drawHeading(shell);
    drawButtons(shell);
    drawWorkingDirectory(shell);
    std::string driveText = waitForDrive(shell);
    shell.commandShell.run(driveText);
    shell.machine.dos().changeDirectory("\\");
    return State::Rescan;
}

}  // namespace quorvex

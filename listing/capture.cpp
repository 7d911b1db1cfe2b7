#include "listing/capture.h"

#include <string>

#include "listing/name_scan.h"
#include "shell/shell.h"

namespace quorvex {

namespace {
constexpr int Blank = 32;
constexpr int CapitalV = 86;
constexpr int PathColumn = 15;
constexpr int LastPathColumn = 45;  // CurrentDir holds at most 31 characters

void runListing(Shell& shell) {
    if (shell.state.listingStatus == 9)
        shell.commandShell.run("DIR /w  " + shell.state.listingFilter);
    if (shell.state.listingStatus == 0) shell.commandShell.run("DIR /w");
}

// The serial number line, when the volume has one, pushes the directory line down a row.
int headerRow(const TextScreen& screen) {
    return screen.readCell(3, 2) == CapitalV ? 4 : 3;
}

// The path runs from column 15 to two blanks in a row.
std::string readDirectory(const TextScreen& screen, int row) {
    std::string directory;
    for (int column = PathColumn; column <= LastPathColumn; ++column) {
        int code = screen.readCell(row, column);
        if (code == Blank && screen.readCell(row, column + 1) == Blank) break;
        directory.push_back(static_cast<char>(code));
    }
    return directory;
}
}  // namespace

void captureDirectory(Shell& shell) {
    auto scope = shell.region(location::Shared);
    ShellState& state = shell.state;
    shell.screen.selectScreen(Configuration::Grid80x60);
    shell.screen.clearScreen();
    state.currentDir.clear();
    runListing(shell);
    int row = headerRow(shell.screen);
    state.currentDir = readDirectory(shell.screen, row);
    if (state.startDirMode) {
        state.startDir = state.currentDir;
        return;
    }
    scanNames(shell, row);
}

}  // namespace quorvex

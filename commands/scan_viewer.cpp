#include "commands/scan_viewer.h"

#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "machine/failure.h"

namespace quorvex {

namespace {
constexpr int HeaderColumn = 30, ContinuedColumn = 25, LastTextRow = 40;
constexpr char EndOfText = 26;  // Ctrl-Z: the file ends at the first one
constexpr std::size_t ReadBlock = 64 * 1024;
const char* const PausePrompt =
    "   PRESS:- C to continue.  A to abort current file.  E to exit all files.";

// Opens the file for the scan. Failures of the open keep their meaning where the scan tells
// them apart (path missing, locked, refused, the device's own); any other refusal counts as a
// file not found.
dos::File openScanFile(dos::Dos& dos, const std::string& name) {
    try {
        return dos.openFile(name, dos::OpenMode::Read);
    } catch (const Failure& failure) {
        if (failure.code() == FailureCode::BadFileName) throw Failure(FailureCode::FileNotFound);
        throw;
    }
}

// The shown form of a byte: its low seven bits, or nothing below 32.
bool printable(unsigned char byte, char& shown) {
    shown = static_cast<char>(byte & 127);
    return shown >= 32;
}
}  // namespace

State runScan(Shell& shell) {
    ShellState& state = shell.state;
    if (state.allTagged) state.selection.count = state.entries.count;
    int count = state.selection.count;
    for (int index = 1; index <= count; ++index) {
        if (state.allTagged) state.selection.at(index) = state.entries[index];
        std::string name = state.selection[index];
        if (isDirectoryEntry(name)) continue;
        if (scanFile(shell, name) == ScanState::StopAllFiles) break;
    }
    return State::Rescan;
}

ScanState scanFile(Shell& shell, const std::string& scanName) {
    auto scope = shell.region(location::Shared);
    TextScreen& screen = shell.screen;
    screen.selectScreen(Configuration::Grid80x43);
    screen.setColour(colour::LightCyan);
    screen.tabTo(HeaderColumn);
    screen.printText("FILE = " + scanName, Ending::EndLine);
    screen.setColour(colour::LightGreen);
    ScanState scanState = ScanState::Reading;
    {
        dos::File file = openScanFile(shell.machine.dos(), scanName);
        std::string block(ReadBlock, '\0');
        bool ended = false;
        while (scanState == ScanState::Reading && !ended) {
            std::size_t count = file.read(block.data(), block.size());
            ended = count == 0;
            for (std::size_t at = 0; at < count && scanState == ScanState::Reading; ++at) {
                if (block[at] == EndOfText) {
                    ended = true;
                    break;
                }
                char shown = 0;
                if (!printable(static_cast<unsigned char>(block[at]), shown)) continue;
                screen.printText(std::string_view(&shown, 1), Ending::Stay);
                if (screen.cursorRow() > LastTextRow)
                    scanState = scanPause(shell, scanName, scanState);
            }
        }
    }
    scanState = scanPause(shell, scanName, scanState);
    // Reading was over when the file ended: only a stop of the whole scan counts on.
    return scanState == ScanState::StopAllFiles ? ScanState::StopAllFiles : ScanState::StopFile;
}

ScanState scanPause(Shell& shell, const std::string& scanName, ScanState scanState) {
    auto scope = shell.region(location::Shared);
    TextScreen& screen = shell.screen;
    screen.setColour(colour::LightCyan);
    screen.printText(PausePrompt, Ending::EndLine);
    std::string key = shell.console.waitKey();
    if (key == "A" || key == "a") scanState = ScanState::StopFile;
    if (key == "E" || key == "e") scanState = ScanState::StopAllFiles;
    screen.clearScreen();
    screen.setColour(colour::Yellow);
    screen.tabTo(ContinuedColumn);
    screen.printText("FILE = " + scanName + " continued.", Ending::EndLine);
    screen.setColour(colour::LightGreen);
    return scanState;
}

}  // namespace quorvex

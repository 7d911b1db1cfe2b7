#pragma once
// The flow's states and the program-wide state. Every field lives for the whole run.
#include <cstdint>
#include <optional>
#include <string>

#include "console/text_screen.h"
#include "core/entry_list.h"
#include "machine/failure.h"

namespace quorvex {

// The states of the flow, entered by jumps; a step returns the state it jumps to.
enum class State {
    DriveSelect,    // the drive screen; entered from start-up, errors, right clicks, DRIVES
    Rescan,         // drop the selection and list the current directory; then Redraw
    Redraw,         // draw the panel and the command bar and wait for clicks
    RestoreScreen,  // back to the 80x60 screen after an outside program; then Rescan
    ClickPrompt,    // "LEFT CLICK TO CONTINUE"; then RestoreScreen, or DriveSelect on button 2
    ErrorTrap,      // report the failure in flight; then DriveSelect
    Quit,           // leave target mode for DriveSelect, or end the program
    Ended,          // the program is over
};

// A jump from deep inside a subroutine (a right click on the chooser's drive screen goes to
// Quit), caught by the driver loop.
struct Jump {
    State next;
};

// ListingStatus: what the next capture lists (set before it), then what it found. A capture
// after TooMany lists with the typed filter.
enum class ListingStatus {
    PlainListing,     // on entry: "DIR /w"
    FilteredListing,  // on entry: "DIR /w  " + ListingFilter
    NamesRead,        // outcome: the list is finished
    NothingFound,     // outcome: the listing said "File not found"
    TooMany,          // outcome: over 250 names, a filter was typed
};

// ChooserResult: how the target chooser's wait for a click ended.
enum class ChooserResult {
    Waiting,    // no click taken yet
    Confirmed,  // the execute line: the directory listed is the target
    Navigate,   // a directory entry: list it next
    Cancelled,  // a right click
};

struct EntryHit {
    int slot = 0;         // 1-6 for the cell under the click, 0 outside every cell
    int startColumn = 0;  // first column of that cell
    int index = 0;        // (row - 3) * 6 + slot, the EntryList slot
};

// A screen as an outside program left it, in its own configuration.
struct LeftScreen {
    Configuration configuration = Configuration::Grid80x60;
    TextScreen::Saved saved;
};

struct ShellState {
    EntryList entries;        // the listed directory (EntryList, EntryCount)
    SelectionList selection;  // the tagged names (SelectionList, TagCount)

    std::string currentDir;  // CurrentDir: named by the last listing
    std::string startDir;    // StartDir: where the program started, ending in "\"

    ListingStatus listingStatus = ListingStatus::PlainListing;  // ListingStatus
    std::string listingFilter;  // ListingFilter: the filtered listing's pattern
    bool startDirMode = false;  // StartDirMode: the start-up capture reads StartDir only

    // The screen the panel was drawn as, while the EntryList stays (0: not drawn since the
    // capture): drawn again, re-coloured, it is the same screen to the clicks made on it.
    std::uint64_t panelScreen = 0;

    int commandNumber = 0;    // CommandNumber: 1-20, the command bar button hit last
    int actionRow = 0;        // ActionRow: first command bar row, or the chooser's execute line
    bool tagAllMode = false;  // TagAllMode: the panel shows every file tagged
    bool allTagged = false;   // AllTagged: the selection stands for every file (until Rescan)

    bool targetMode = false;  // TargetMode: the target directory chooser is running
    std::string sourceDir;    // SourceDir: CurrentDir when the chooser was entered
    std::string targetDir;    // TargetDir: the directory the chooser listed last
    std::string targetDrive;  // TargetDrive: its drive letter and colon, on confirmation
    ChooserResult chooserResult = ChooserResult::Waiting;  // ChooserResult, of the last wait
    EntryHit lastHit;                                      // the chooser's last hit, for navigation

    int driveRow = 18;        // DriveRow: row of the drive buttons
    std::string driveText;    // DriveText: the drive picked, such as "D:"
    std::string commandLine;  // the shared command-line text of navigation and the commands

    // The screen the last outside program or the interpreter left, as RestoreScreen found it:
    // Ctrl+O on a panel shows it again.
    std::optional<LeftScreen> programScreen;

    FailureCode failureCode{};  // FailureCode of the failure in ErrorTrap
    int locationNumber = 0;     // LocationNumber of that failure
};

}  // namespace quorvex

#include "commands/command_table.h"

#include "commands/archive_commands.h"
#include "commands/copy_move_delete.h"
#include "commands/disk_commands.h"
#include "commands/run_commands.h"
#include "commands/scan_viewer.h"
#include "commands/selection_commands.h"
#include "core/location.h"
#include "machine/failure.h"

namespace quorvex {

namespace {
// Short names that keep the rows below readable. Rows 1 to 5 ask for a pattern, 6 to 10 wait for a
// click and 11 to 20 go ahead without any tags.
constexpr NothingSelected Proceed = NothingSelected::Proceed,
                          AskForPattern = NothingSelected::AskForPattern,
                          ClickToGoOn = NothingSelected::ClickToGoOn;

// With nothing tagged, the commands that take one file refuse to guess, and those that take
// many take a typed pattern instead.
// MOVE runs the copy loop, so its failures count as the copy loop's.
constexpr std::array<Command, CommandCount> Commands = {{
    {1, AskForPattern, location::CopyMove, runCopyMove},
    {2, AskForPattern, location::CopyMove, runCopyMove},
    {3, AskForPattern, location::Delete, runDelete},
    {4, AskForPattern, location::Attrib, runAttrib},
    {5, AskForPattern, location::Archive, runArchive},
    {6, ClickToGoOn, location::Rename, runRename},
    {7, ClickToGoOn, location::Scan, runScan},
    {8, ClickToGoOn, location::Run, commands::runProgram},
    {9, ClickToGoOn, location::List, runList},
    {10, ClickToGoOn, location::Edit, runEdit},
    {11, Proceed, location::DelDir, runDelDir},
    {12, Proceed, location::NewDir, runNewDir},
    {13, Proceed, location::TagAll, runTagAll},
    {14, Proceed, location::Shell, runShell},
    {15, Proceed, location::Search, runSearch},
    {16, Proceed, location::Format, runFormat},
    {17, Proceed, location::Chkdsk, runChkdsk},
    {18, Proceed, location::FilesList, runFilesList},
    {19, Proceed, location::Reset, runReset},
    {20, Proceed, location::Drives, runDrives},
}};
}  // namespace

// The table is constant and lasts for the whole run, so callers may keep the reference or pointers
// to its rows.
const std::array<Command, CommandCount>& commandTable() {
    return Commands;
}

// Numbers count from 1 and array indexes from 0: commandFor(5) returns Commands[4], the UN/ZIP
// row. The range is tested first because operator[] makes no check of its own; 0 or CommandCount +
// 1 throws instead of reading outside the table.
const Command& commandFor(int number) {
    if (number < 1 || number > CommandCount) throw Failure(FailureCode::SubscriptOutOfRange);
    return Commands[static_cast<std::size_t>(number - 1)];
}

}  // namespace quorvex

/*
 * Holds the fixed table of the program's commands, each row joining a number and a button label to
 * what happens with nothing tagged, a location for failures, the function that runs it and a help
 * text. commandTable gives the whole table for walking through, and commandFor picks one row by
 * its number. The lookup goes by position and does not compare the stored number, so rows must
 * stay in the order 1, 2, 3 and so on without gaps.
 */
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
    {1, "[-COPY-]", AskForPattern, location::CopyMove, runCopyMove,
     "copy the tagged files to a directory you pick; asks to overwrite"},
    {2, "[-MOVE-]", AskForPattern, location::CopyMove, runCopyMove,
     "copy the tagged files to a directory you pick, then delete them"},
    {3, "[DELETE]", AskForPattern, location::Delete, runDelete,
     "delete the tagged files; asks Y/N first"},
    {4, "[ATTRIB]", AskForPattern, location::Attrib, runAttrib,
     "show each tagged file's attributes; asks: read-only or not"},
    {5, "[UN/ZIP]", AskForPattern, location::Archive, runArchive,
     "zip the tagged files, or unzip, list or test the tagged archives"},
    {6, "[RENAME]", ClickToGoOn, location::Rename, runRename,
     "rename the one tagged file; asks its new name"},
    {7, "[-SCAN-]", ClickToGoOn, location::Scan, runScan,
     "show the bytes of the tagged files; C goes on, A skips, E ends"},
    {8, "[-RUN--]", ClickToGoOn, location::Run, commands::runProgram,
     "run the tagged .EXE, .COM or .BAT file; asks for its parameters"},
    {9, "[-LIST-]", ClickToGoOn, location::List, runList, "view the tagged files with LIST"},
    {10, "[-EDIT-]", ClickToGoOn, location::Edit, runEdit, "edit the tagged files with EDIT"},
    {11, "[DELDIR]", Proceed, location::DelDir, runDelDir,
     "remove a directory with all it holds; asks its name, then Y/N"},
    {12, "[NEWDIR]", Proceed, location::NewDir, runNewDir, "make a directory here; asks its name"},
    {13, "[TAGALL]", Proceed, location::TagAll, runTagAll,
     "tag every file here; a click on the panel drops the tags again"},
    {14, "[SHELL-]", Proceed, location::Shell, runShell,
     "the command interpreter's prompt; EXIT comes back"},
    {15, "[SEARCH]", Proceed, location::Search, runSearch,
     "find files on this drive; asks a name or a pattern such as *.TXT"},
    {16, "[FORMAT]", Proceed, location::Format, runFormat,
     "format a diskette; asks the drive and its size"},
    {17, "[CHKDSK]", Proceed, location::Chkdsk, runChkdsk, "check this disk"},
    {18, "[FILES+]", Proceed, location::FilesList, runFilesList,
     "list the long file names; asks whether to save the list in a file"},
    {19, "[RESET-]", Proceed, location::Reset, runReset, "list this directory again"},
    {20, "[DRIVES]", Proceed, location::Drives, runDrives, "back to the drive screen"},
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

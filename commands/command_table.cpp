#include "commands/command_table.h"

#include "commands/not_available.h"
#include "commands/selection_commands.h"
#include "core/location.h"
#include "machine/failure.h"

namespace quorvex {

namespace {
constexpr SelectionNeed Needed = SelectionNeed::Needed, NotNeeded = SelectionNeed::NotNeeded;

// MOVE runs the copy loop, so its failures count as the copy loop's.
constexpr std::array<Command, CommandCount> Commands = {{
    {1, "[-COPY-]", Needed, location::CopyMove, runNotAvailable},
    {2, "[-MOVE-]", Needed, location::CopyMove, runNotAvailable},
    {3, "[DELETE]", Needed, location::Delete, runNotAvailable},
    {4, "[ATTRIB]", Needed, location::Attrib, runNotAvailable},
    {5, "[UN/ZIP]", Needed, location::Archive, runNotAvailable},
    {6, "[RENAME]", Needed, location::Rename, runNotAvailable},
    {7, "[-SCAN-]", Needed, location::Scan, runNotAvailable},
    {8, "[-RUN--]", Needed, location::Run, runNotAvailable},
    {9, "[-LIST-]", Needed, location::List, runNotAvailable},
    {10, "[-EDIT-]", Needed, location::Edit, runNotAvailable},
    {11, "[DELDIR]", NotNeeded, location::DelDir, runNotAvailable},
    {12, "[NEWDIR]", NotNeeded, location::NewDir, runNotAvailable},
    {13, "[TAGALL]", NotNeeded, location::TagAll, runTagAll},
    {14, "[SHELL-]", NotNeeded, location::Shell, runNotAvailable},
    {15, "[SEARCH]", NotNeeded, location::Search, runNotAvailable},
    {16, "[FORMAT]", NotNeeded, location::Format, runNotAvailable},
    {17, "[CHKDSK]", NotNeeded, location::Chkdsk, runNotAvailable},
    {18, "[FILES+]", NotNeeded, location::FilesList, runNotAvailable},
    {19, "[RESET-]", NotNeeded, location::Reset, runReset},
    {20, "[DRIVES]", NotNeeded, location::Drives, runDrives},
}};
}  // namespace

const std::array<Command, CommandCount>& commandTable() {
    return Commands;
}

const Command& commandFor(int number) {
    if (number < 1 || number > CommandCount) throw Failure(FailureCode::SubscriptOutOfRange);
    return Commands[static_cast<std::size_t>(number - 1)];
}

}  // namespace quorvex

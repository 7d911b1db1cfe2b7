/*
 * Builds and draws a one-line description of the panel entry under the pointer. The cell is mapped
 * to an entry slot with hitEntry, the entry's text is turned into a full DOS path, and the
 * machine's DOS is asked about that path. The path depends on the current drive and directory at
 * the time of the call, so these must still be the ones the panel lists.
 */
#include "listing/pointer_line.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "console/colours.h"
#include "core/shell.h"
#include "listing/panel.h"
#include "machine/pc/code_page_437.h"
#include "machine/thousands.h"

namespace quorvex {

namespace {
constexpr int LineColour = colour::LightGrey;
const char* const Gap = "  ";

std::string twoDigits(int number) {
    return std::string{static_cast<char>('0' + number / 10 % 10),
                       static_cast<char>('0' + number % 10)};
}

// As DIR dates a file: "03-14-95 21:05".
std::string dateOf(std::time_t modified) {
    std::tm time{};
    localtime_r(&modified, &time);
    // tm_mon counts from 0, hence the + 1. tm_year counts from 1900 and twoDigits keeps its last
    // two digits: 95 gives "95" and 124 gives "24".
    return twoDigits(time.tm_mon + 1) + "-" + twoDigits(time.tm_mday) + "-" +
           twoDigits(time.tm_year) + " " + twoDigits(time.tm_hour) + ":" + twoDigits(time.tm_min);
}

// The directory listed, as a DOS path ending in "\".
std::string listedDirectory(const dos::Dos& dos) {
    int drive = dos.currentDrive();
    std::string path =
        std::string{static_cast<char>('A' + drive), ':'} + dos.currentDirectory(drive);
    if (path.back() != '\\') path += '\\';
    return path;
}

// "C:\DOCS\" and "[OLD]" give "C:\DOCS\OLD"; the special entries give the root and the parent.
std::string pathOfEntry(const std::string& directory, const std::string& entry) {
    if (entry == RootEntry) return directory.substr(0, 3);
    if (entry == ParentEntry) {
        // Starts the search before the closing backslash: "C:\DOCS\OLD\" finds index 7 and gives
        // "C:\DOCS". "C:\DOCS\" finds index 2, where the root's own backslash has to be kept,
        // giving "C:\".
        std::size_t end = directory.find_last_of('\\', directory.size() - 2);
        return end <= 2 ? directory.substr(0, 3) : directory.substr(0, end);
    }
    if (!isDirectoryEntry(entry)) return directory + entry;
    std::string name = entry.substr(1);
    if (!name.empty() && name.back() == ']') name.pop_back();
    return directory + name;
}
}  // namespace

std::string describeEntry(Shell& shell, int index) {
    const std::string& entry = shell.state.entries[index];
    dos::Dos& dos = shell.machine.dos();
    std::string line;
    try {
        std::string path = pathOfEntry(listedDirectory(dos), entry);
        // Set before the lookups, so the path is still returned when one of them throws or finds
        // nothing.
        line = path;
        std::optional<dos::DirectoryEntry> found = dos.stat(path);
        if (!found) return line;
        if (std::optional<std::string> name = dos.longName(path))
            line += Gap + pc::codePage437Text(*name);
        line += Gap;
        line += found->attributes.directory ? "<DIR>" : withThousands(found->size) + " bytes";
        line += Gap + dateOf(found->modified);
    } catch (const Failure&) {
        // A drive gone or not ready: what is known so far.
    }
    return line;
}

void showPointerLine(Shell& shell, int row, int column) {
    if (shell.screen.configuration() != Configuration::Grid80x60) return;
    const ShellState& state = shell.state;
    std::string line;
    EntryHit hit = hitEntry(row, column);
    // A gap column has slot 0, and without that test its index would name the last entry of the
    // row above. Row 5, column 30 is slot 3, so index (5 - 3) * 6 + 3 = 15.
    bool onEntry = row >= 3 && hit.slot != 0 && hit.index >= 1 &&
                   hit.index <= state.entries.count &&
                   state.listingStatus != ListingStatus::NothingFound;
    if (onEntry) line = describeEntry(shell, hit.index);
    // Written even when the line is empty, so the text of the entry the pointer has left does not
    // stay.
    shell.screen.writeRow(PointerLineRow, line, LineColour);
}

}  // namespace quorvex

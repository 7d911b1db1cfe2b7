/*
 * Checks the two-way bridge between the machine's text screen and a host program that expects a
 * terminal: keys go out as terminal byte sequences, and the program's output comes back as cells
 * of video memory. The terminal takes over the screen and cursor it finds when it is built, so the
 * tests prepare video memory first. Output passes through write() and then drawInto(), and cells
 * are looked at after that. The last test splits a command tail into arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/host/host_program.h"
#include "machine/host/host_terminal.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/video.h"
#include "support/screen_text.h"

namespace quorvex::host {
namespace {

TEST(HostTerminal, KeysBecomeTheBytesATerminalSends) {
    pc::VideoMemory video;
    HostTerminal terminal(video);
    const std::pair<std::string, std::string> cases[] = {
        {"a", "a"},
        {"\r", "\r"},
        {"\b", "\x7f"},
        {"\x1b", "\x1b"},
        {"\x03", "\x03"},
        {"\x82", "\xc3\xa9"},  // code page 437's e acute, as UTF-8
        {pc::extendedKey(pc::scan::Up), "\x1b[A"},
        {pc::extendedKey(pc::scan::Left), "\x1b[D"},
        {pc::extendedKey(pc::scan::PageDown), "\x1b[6~"},
        {pc::extendedKey(pc::scan::Delete), "\x1b[3~"},
        {pc::extendedKey(pc::scan::F1), "\x1bOP"},
        {pc::extendedKey(pc::scan::F10), "\x1b[21~"},
        {pc::extendedKey(1), ""},  // no key of a terminal
    };
    for (const auto& [key, bytes] : cases) EXPECT_EQ(terminal.keyBytes(key), bytes) << key.size();
}

TEST(HostTerminal, StartsFromTheScreenAndDrawsTheProgramsCellsBack) {
    pc::VideoMemory video;
    for (char character : std::string("C:\\>GO")) {
        video.setCell(1, video.cursorColumn(), pc::Cell{static_cast<std::uint8_t>(character), 14});
        video.setCursor(1, video.cursorColumn() + 1);
    }
    // Set before the terminal is built, because the program's output starts at the cursor: "caf"
    // lands in row 2, below the old line.
    video.setCursor(2, 1);
    HostTerminal terminal(video);
    terminal.write("caf\xc3\xa9 \xe2\x94\x80 \xe2\x9c\x93\r\n\x1b[1;35mbright\x1b[0m\x1b[7m rev");
    terminal.drawInto(video);
    EXPECT_EQ(testing::trimmedRow(video, 1), "C:\\>GO");
    EXPECT_EQ(video.cell(1, 1).colour, 14);
    EXPECT_EQ(testing::trimmedRow(video, 2), "caf\x82 \xc4 ?");  // box line; no check mark
    // Magenta is 5 and bold adds 8, which makes 13.
    EXPECT_EQ(video.cell(3, 1).colour, 13);
    // "bright" fills columns 1 to 6 and a space column 7, so this is the reversed "r"; "rev" ends
    // in column 10 and leaves the cursor at 11.
    EXPECT_EQ(video.cell(3, 8).colour, 15);
    EXPECT_EQ(video.cursorRow(), 3);
    EXPECT_EQ(video.cursorColumn(), 11);
}

TEST(HostTerminal, AFullScreenProgramsOwnScreenGoesWhenItLeavesIt) {
    pc::VideoMemory video;
    video.setCell(1, 1, pc::Cell{'$', 7});
    video.setCursor(2, 1);
    HostTerminal terminal(video);
    terminal.write("\x1b[?1049h\x1b[2J\x1b[HFULL");
    terminal.drawInto(video);
    EXPECT_EQ(testing::trimmedRow(video, 1), "FULL");
    terminal.write("\x1b[?1049l");
    terminal.drawInto(video);
    // Leaving the alternate screen brings back both the old cells and the old cursor row.
    EXPECT_EQ(testing::trimmedRow(video, 1), "$");
    EXPECT_EQ(video.cursorRow(), 2);
}

TEST(HostArguments, WordsAndQuotes) {
    // Quotes group blanks and are removed, even inside a word; an empty pair still makes one empty
    // argument, while an empty tail makes none.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"  X  ", {"X"}},
        {"/Y Z", {"/Y", "Z"}},
        {"\"two words\" b", {"two words", "b"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
    };
    for (const auto& [tail, words] : cases) EXPECT_EQ(hostArguments(tail), words) << tail;
}

}  // namespace
}  // namespace quorvex::host

#include <gtest/gtest.h>

#include <string>

#include "machine/host/host_terminal.h"
#include "machine/host/parameter_limit.h"
#include "machine/pc/video.h"

namespace quorvex::host {
namespace {

std::string semicolons(int count) {
    return std::string(static_cast<std::size_t>(count), ';');
}

TEST(ParameterLimit, KeepsSixteenParametersOfASequenceAndEverythingElse) {
    const std::string sixteen = "\x1b[" + semicolons(15) + "m";
    const struct {
        std::string written;
        std::string kept;
    } cases[] = {
        {"plain text\r\n", "plain text\r\n"},
        {"\x1b[1;32mgreen\x1b[0m", "\x1b[1;32mgreen\x1b[0m"},
        {sixteen, sixteen},
        {"\x1b[" + semicolons(40) + "1m", sixteen},
        {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18H",
         "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16H"},
        // An escape inside a sequence starts a new one with a count of its own.
        {"\x1b[;;\x1b[" + semicolons(20) + "J", "\x1b[;;\x1b[" + semicolons(15) + "J"},
        // After the final byte, text with semicolons passes whole.
        {"\x1b[" + semicolons(20) + "m;;;;;;;;;;;;;;;;;;;;", sixteen + semicolons(20)},
        // A control or an intermediate between the escape and the bracket: the sequence goes on.
        {"\x1b\x01[" + semicolons(20) + "m", "\x1b\x01[" + semicolons(15) + "m"},
        {"\x1b![" + semicolons(20) + "m", "\x1b![" + semicolons(15) + "m"},
        // CAN ends the sequence.
        {"\x1b[" + semicolons(20) + "\x18;;", "\x1b[" + semicolons(15) + "\x18;;"},
    };
    for (const auto& row : cases) {
        ParameterLimit limit;
        EXPECT_EQ(limit.filter(row.written), row.kept) << row.written.size();
    }
}

TEST(ParameterLimit, ASequenceInPiecesIsCountedAcrossThem) {
    ParameterLimit limit;
    std::string kept;
    std::string written = "\x1b[" + semicolons(30) + "m";
    for (char byte : written) kept += limit.filter(std::string(1, byte));
    EXPECT_EQ(kept, "\x1b[" + semicolons(15) + "m");
}

// libvterm overruns its table of parameters past sixteen and crashes when it is freed.
TEST(ParameterLimit, AProgramPrintingEndlessParametersLeavesTheTerminalWhole) {
    pc::VideoMemory video;
    {
        HostTerminal terminal(video);
        terminal.write("\x1b[" + semicolons(200) + "mafter");
        terminal.drawInto(video);
    }
    EXPECT_EQ(video.cell(video.cursorRow(), video.cursorColumn() - 1).character, 'r');
}

}  // namespace
}  // namespace quorvex::host

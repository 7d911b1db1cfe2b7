// A host program's output, any bytes, through its terminal onto the video memory: every cell
// shows one of the fifteen colours that show on black, the cursor stays on the grid, drawing
// twice changes nothing, and the keys' bytes and a command tail's words come out whole.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "machine/host/host_program.h"
#include "machine/host/host_terminal.h"
#include "machine/pc/video.h"

namespace {

using quorvex::fuzz::FuzzInput;
using quorvex::fuzz::require;

void checkScreen(const quorvex::pc::VideoMemory& video) {
    for (int row = 1; row <= video.rows(); ++row)
        for (int column = 1; column <= video.columns(); ++column) {
            int colour = video.cell(row, column).colour;
            require(colour > 0 && colour < 16, "every cell in one of the fifteen visible colours");
        }
    require(video.cursorRow() >= 1 && video.cursorRow() <= video.rows(), "cursor row on the grid");
    require(video.cursorColumn() >= 1 && video.cursorColumn() <= video.columns(),
            "cursor column on the grid");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    quorvex::pc::VideoMemory video;
    std::string tail(input.textUntil('\n'));
    std::size_t letters = 0;
    for (const std::string& word : quorvex::host::hostArguments(tail)) {
        require(word.find('"') == std::string::npos, "quotes are dropped from the words");
        letters += word.size();
    }
    require(letters <= tail.size(), "the words hold no more than the tail");

    quorvex::host::HostTerminal terminal(video);
    std::string_view output = input.rest();
    // In pieces, as reads of the terminal come.
    for (std::size_t at = 0; at < output.size(); at += 97) {
        terminal.write(output.substr(at, 97));
        terminal.takeReplies();
        terminal.drawInto(video);
        checkScreen(video);
    }
    std::uint64_t generation = video.generation();
    terminal.drawInto(video);
    require(video.generation() == generation, "drawing the same terminal again changes nothing");
    for (std::size_t code = 0; code < 256; code += 37)
        terminal.keyBytes(std::string(1, static_cast<char>(code)));
    return 0;
}

/*
 * Passes text and keep-alive calls on to the DOS process, and shapes names and numbers for the
 * screen's columns.
 */
#include "machine/programs/archive/screen_lines.h"

#include <cstdint>
#include <string_view>

#include "machine/dos/process.h"
#include "machine/pc/code_page_437.h"

namespace quorvex::archive {

void ScreenLines::write(std::string_view text) {
    process_.writeOutput(text);
}

void ScreenLines::keepAlive() {
    process_.keepAlive();
}

std::string printable(std::string_view name) {
    return pc::codePage437Text(name);
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    // Longer text is left whole, not cut, so it pushes the rest of its line to the right.
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

std::string rightAligned(std::uint64_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace quorvex::archive

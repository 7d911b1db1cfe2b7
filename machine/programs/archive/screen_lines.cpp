#include "machine/programs/archive/screen_lines.h"

#include <cstdint>

#include "machine/machine.h"

namespace quorvex::archive {

void ScreenLines::write(std::string_view text) {
    machine_.teletype().write(text);
}

void ScreenLines::keepAlive() {
    machine_.keepAlive();
}

std::string printable(std::string_view name) {
    std::string shown(name);
    for (char& character : shown)
        if (static_cast<unsigned char>(character) < 32 || character == 127) character = '?';
    return shown;
}

std::string padded(std::string_view text, std::size_t width) {
    std::string result(text);
    if (result.size() < width) result.append(width - result.size(), ' ');
    return result;
}

std::string rightAligned(std::uint64_t number, std::size_t width) {
    std::string digits = std::to_string(number);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return digits;
}

}  // namespace quorvex::archive

// INT 16h: the keys waiting in the keyboard buffer as scan code and character, and the shift
// flags. A program that waits for a key, or asks for one again and again doing nothing else,
// sleeps until input comes.
#include <array>
#include <string_view>

#include "machine/pc/bios/bios.h"
#include "machine/pc/bios/bios_data_area.h"

namespace quorvex::pc {

namespace {
// A poll for a key within this many instructions of the last one that found none is a
// program waiting; it sleeps this long.
constexpr std::uint64_t BusyPollInstructions = 20000;
constexpr std::int64_t PollSleepMs = 10;

// The scan code of the US keyboard's key for each character below 128.
std::uint8_t scanCodeOf(std::uint8_t character) {
    static constexpr std::string_view Rows[] = {"1234567890-=",  "qwertyuiop[]", "asdfghjkl;'`",
                                                "\\zxcvbnm,./",  "!@#$%^&*()_+", "QWERTYUIOP{}",
                                                "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    static constexpr std::array<std::uint8_t, 4> FirstScan = {0x02, 0x10, 0x1E, 0x2B};
    switch (character) {
        case 0x1B:
            return 0x01;
        case 0x08:
            return 0x0E;
        case 0x09:
            return 0x0F;
        case 0x0D:
            return 0x1C;
        case 0x0A:
            return 0x1C;
        case ' ':
            return 0x39;
        default:
            break;
    }
    if (character >= 1 && character <= 26)
        return scanCodeOf(static_cast<std::uint8_t>('a' + character - 1));
    for (std::size_t row = 0; row < 8; ++row) {
        std::size_t at = Rows[row].find(static_cast<char>(character));
        if (at != std::string_view::npos) return static_cast<std::uint8_t>(FirstScan[row % 4] + at);
    }
    return 0;
}

}  // namespace

std::uint16_t keyCode(const std::string& key) {
    if (key.size() >= 2 && key[0] == '\0')
        return static_cast<std::uint16_t>(static_cast<std::uint8_t>(key[1]) << 8);
    auto character = static_cast<std::uint8_t>(key.empty() ? 0 : key[0]);
    return static_cast<std::uint16_t>(scanCodeOf(character) << 8 | character);
}

void Bios::waitForKey() {
    while (host_.keyboard().empty()) {
        host_.waitForInput(std::nullopt);
        host_.keepAlive();
    }
}

void Bios::pollIdle() {
    std::uint64_t now = host_.instructionsRun();
    if (now - lastEmptyPoll_ < BusyPollInstructions)
        host_.waitForInput(host_.clock().milliseconds() + PollSleepMs);
    lastEmptyPoll_ = host_.instructionsRun();
}

void Bios::keyboard(Registers& r) {
    KeyboardBuffer& keys = host_.keyboard();
    switch (r.ah()) {
        case 0x00:
        case 0x10:
            waitForKey();
            r.setAx(keyCode(*keys.pop()));
            return;
        case 0x01:
        case 0x11:
            host_.keepAlive();
            if (keys.empty()) pollIdle();
            r.setZero(keys.empty());
            if (!keys.empty()) r.setAx(keyCode(*keys.peek()));
            return;
        case 0x02:
        case 0x12:
            r.setAl(memory_.read8(bda::KeyboardFlags));
            if (r.ah() == 0x12) r.setAh(memory_.read8(bda::KeyboardFlags + 1));
            return;
        case 0x05:  // a key put into the buffer
            r.setAl(keys.push(r.ch() == 0 || r.cl() != 0
                                  ? std::string(1, static_cast<char>(r.cl()))
                                  : std::string{'\0', static_cast<char>(r.ch())})
                        ? 0
                        : 1);
            return;
        default:
            return;
    }
}

}  // namespace quorvex::pc

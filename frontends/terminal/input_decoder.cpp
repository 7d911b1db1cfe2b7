#include "frontends/terminal/input_decoder.h"

#include <optional>
#include <string>

#include "frontends/common/code_page_437.h"
#include "machine/pc/keyboard.h"
#include "machine/pc/mouse.h"

namespace quorvex::terminal {

namespace {

constexpr char Escape = 27;
constexpr char BackTab = 15;  // scan code of Shift+Tab
constexpr char ControlHome = 119, ControlEnd = 117;
// The modifier parameter of a key sequence ("1;5H") is one more than these bits.
constexpr int ControlModifier = 4;
// A control sequence longer than this is garbage, not a key still arriving: it is not held
// but dropped as it comes, up to its final byte. Real reports are far shorter.
constexpr std::size_t LongestSequence = 256;

// What one step of the decoder found at the front of the bytes.
struct Step {
    // Overlong: `length` bytes of a sequence too long to hold, the rest still to drop.
    enum class Status { Complete, Incomplete, NotASequence, Overlong };
    Status status = Status::Complete;
    std::size_t length = 0;           // bytes used, when Complete
    std::optional<InputEvent> event;  // none for bytes that mean nothing to the machine
};

Step complete(std::size_t length, std::optional<InputEvent> event = std::nullopt) {
    return Step{Step::Status::Complete, length, std::move(event)};
}

Step incomplete() {
    return Step{Step::Status::Incomplete, 0, std::nullopt};
}

Step notASequence() {
    return Step{Step::Status::NotASequence, 0, std::nullopt};
}

Step overlong(std::size_t length) {
    return Step{Step::Status::Overlong, length, std::nullopt};
}

InputEvent keyEvent(std::string key) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.key = std::move(key);
    return event;
}

InputEvent characterKey(char code) {
    return keyEvent(std::string(1, code));
}

InputEvent extended(char scanCode) {
    return keyEvent(pc::extendedKey(scanCode));
}

InputEvent mouseEvent(InputEvent::Kind kind, int button, int row, int column) {
    InputEvent event;
    event.kind = kind;
    event.button = button;
    event.cell = std::pair{row, column};
    return event;
}

// The terminal's button number (low two bits) as the driver's button bit.
int buttonBit(int code) {
    switch (code & 3) {
        case 0:
            return pc::button::Left;
        case 1:
            return pc::button::Middle;
        case 2:
            return pc::button::Right;
        default:
            return 0;
    }
}

constexpr int ShiftControlMeta = 4 | 8 | 16;
constexpr int MotionFlag = 32;
constexpr int WheelOrExtraButton = 64 | 128;

// A mouse report: `code` as the terminal sends it, `released` for an SGR release.
std::optional<InputEvent> mouseReport(int code, int column, int row, bool released) {
    code &= ~ShiftControlMeta;
    if (code & WheelOrExtraButton) return std::nullopt;
    if (code & MotionFlag) {
        InputEvent move = mouseEvent(InputEvent::Kind::Move, 0, row, column);
        // A motion report names one held button at most; code 3 says none is held.
        if ((code & 3) == 3) move.buttonsDown = 0;
        return move;
    }
    if (released) return mouseEvent(InputEvent::Kind::Release, buttonBit(code), row, column);
    // Legacy reports have no button for a release: code 3 lets go of them all.
    if ((code & 3) == 3) return mouseEvent(InputEvent::Kind::Release, 0, row, column);
    return mouseEvent(InputEvent::Kind::Press, buttonBit(code), row, column);
}

// Numbers separated by ';'; an empty field counts as 0. None when a field is not a number.
std::optional<std::vector<int>> parameterList(std::string_view text) {
    std::vector<int> numbers{0};
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (numbers.back() > 100000) return std::nullopt;
            numbers.back() = numbers.back() * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

std::optional<InputEvent> sgrMouse(std::string_view parameters, char final) {
    auto numbers = parameterList(parameters);
    if (!numbers || numbers->size() != 3) return std::nullopt;
    return mouseReport((*numbers)[0], (*numbers)[1], (*numbers)[2], final == 'm');
}

std::optional<InputEvent> tildeKey(int number) {
    switch (number) {
        case 1:
        case 7:
            return extended(pc::scan::Home);
        case 2:
            return extended(pc::scan::Insert);
        case 3:
            return extended(pc::scan::Delete);
        case 4:
        case 8:
            return extended(pc::scan::End);
        case 5:
            return extended(pc::scan::PageUp);
        case 6:
            return extended(pc::scan::PageDown);
        default:
            break;
    }
    if (number >= 11 && number <= 15)
        return extended(static_cast<char>(pc::scan::F1 + number - 11));
    if (number >= 17 && number <= 21)
        return extended(static_cast<char>(pc::scan::F1 + number - 12));
    return std::nullopt;
}

// The keys whose sequences end in a letter, in both the CSI and the SS3 form.
std::optional<InputEvent> letterKey(char final) {
    switch (final) {
        case 'A':
            return extended(pc::scan::Up);
        case 'B':
            return extended(pc::scan::Down);
        case 'C':
            return extended(pc::scan::Right);
        case 'D':
            return extended(pc::scan::Left);
        case 'H':
            return extended(pc::scan::Home);
        case 'F':
            return extended(pc::scan::End);
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            return extended(static_cast<char>(pc::scan::F1 + (final - 'P')));
        case 'Z':
            return extended(BackTab);
        default:
            return std::nullopt;
    }
}

bool isParameterByte(char byte) {
    return byte >= 0x30 && byte <= 0x3F;
}

bool isIntermediateByte(char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

bool isFinalByte(char byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

// Ctrl with Home or End is a key of its own (the start and end of a whole text); with the
// other keys it is not told apart.
std::optional<InputEvent> withControl(std::optional<InputEvent> key) {
    if (!key || key->key.size() != 2) return key;
    if (key->key[1] == pc::scan::Home) return extended(ControlHome);
    if (key->key[1] == pc::scan::End) return extended(ControlEnd);
    return key;
}

// ESC [ M and three bytes, each offset by 32: button, column, row.
Step legacyMouse(std::string_view bytes) {
    if (bytes.size() < 6) return incomplete();
    auto value = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]) - 32; };
    return complete(6, mouseReport(value(3), value(4), value(5), false));
}

// ESC [ [ A to ESC [ [ E: F1 to F5 on the Linux console.
Step consoleFunctionKey(std::string_view bytes) {
    if (bytes.size() < 4) return incomplete();
    char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E')
        return complete(4, extended(static_cast<char>(pc::scan::F1 + (letter - 'A'))));
    if (!isFinalByte(letter)) return notASequence();
    return complete(4);
}

// ESC [ parameters intermediates final. Everything up to the final byte is used up, whether
// the bytes before it are in order or not, so a garbled report never turns into keys.
Step controlSequence(std::string_view bytes) {
    if (bytes.size() < 3) return incomplete();
    if (bytes[2] == 'M') return legacyMouse(bytes);
    if (bytes[2] == '[') return consoleFunctionKey(bytes);
    std::size_t at = 2;
    while (at < bytes.size() && at < LongestSequence &&
           (isParameterByte(bytes[at]) || isIntermediateByte(bytes[at])))
        ++at;
    // Cut at a fixed length, so the cut does not depend on how the bytes arrived.
    if (at == LongestSequence) return overlong(at);
    if (at == bytes.size()) return incomplete();
    if (!isFinalByte(bytes[at])) return notASequence();
    char final = bytes[at];
    std::size_t length = at + 1;
    std::size_t parametersEnd = 2;
    while (isParameterByte(bytes[parametersEnd])) ++parametersEnd;
    // Intermediates, or parameters after them: nothing the machine has a key for.
    if (parametersEnd != at) return complete(length);
    std::string_view parameters = bytes.substr(2, parametersEnd - 2);
    if (!parameters.empty() && parameters.front() == '<') {
        if (final != 'M' && final != 'm') return complete(length);
        return complete(length, sgrMouse(parameters.substr(1), final));
    }
    auto numbers = parameterList(parameters);
    if (!numbers) return complete(length);
    bool control = numbers->size() > 1 && (((*numbers)[1] - 1) & ControlModifier) != 0;
    // rxvt sends Ctrl with the editing keys as "^" in place of "~".
    if (final == '^') {
        control = true;
        final = '~';
    }
    std::optional<InputEvent> key = final == '~' ? tildeKey(numbers->front()) : letterKey(final);
    if (control) key = withControl(std::move(key));
    return complete(length, std::move(key));
}

// ESC O, digits some terminals put in for Shift and Ctrl, and one letter.
Step singleShift(std::string_view bytes) {
    std::size_t at = 2;
    while (at < bytes.size() && at < LongestSequence && isParameterByte(bytes[at])) ++at;
    if (at == LongestSequence) return overlong(at);
    if (at == bytes.size()) return incomplete();
    if (!isFinalByte(bytes[at])) return notASequence();
    if (bytes[at] == 'M') return complete(at + 1, characterKey('\r'));
    return complete(at + 1, letterKey(bytes[at]));
}

Step escapeSequence(std::string_view bytes) {
    if (bytes.size() < 2) return incomplete();
    if (bytes[1] == '[') return controlSequence(bytes);
    if (bytes[1] == 'O') return singleShift(bytes);
    return notASequence();
}

Step controlByte(char byte) {
    switch (byte) {
        case '\r':
        case '\n':
            return complete(1, characterKey('\r'));
        case 127:
        case '\b':
            return complete(1, characterKey('\b'));
        case 0:
            return complete(1);
        default:
            return complete(1, characterKey(byte));
    }
}

// One character of UTF-8 as its code page 437 key.
Step utf8Character(std::string_view bytes) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4) return complete(1);
    char32_t character = lead & (0x7F >> length);
    for (std::size_t at = 1; at < length; ++at) {
        if (at >= bytes.size()) return incomplete();
        auto next = static_cast<unsigned char>(bytes[at]);
        if ((next & 0xC0) != 0x80) return complete(at);
        character = (character << 6) | (next & 0x3F);
    }
    auto code = frontends::codePage437Of(character);
    if (!code) return complete(length);
    return complete(length, characterKey(static_cast<char>(*code)));
}

// One byte of a set of one byte a character as its code page 437 key.
Step eightBitCharacter(unsigned char byte, const TerminalCharset& charset) {
    std::optional<char32_t> character = charset.characterOf(byte);
    std::optional<std::uint8_t> code =
        character ? frontends::codePage437Of(*character) : std::nullopt;
    if (!code) return complete(1);
    return complete(1, characterKey(static_cast<char>(*code)));
}

Step decodeOne(std::string_view bytes, const TerminalCharset& charset) {
    auto byte = static_cast<unsigned char>(bytes[0]);
    if (byte == Escape) return escapeSequence(bytes);
    if (byte < 32 || byte == 127) return controlByte(static_cast<char>(byte));
    if (byte < 128) return complete(1, characterKey(static_cast<char>(byte)));
    if (!charset.isUtf8()) return eightBitCharacter(byte, charset);
    return utf8Character(bytes);
}

// The bytes of an overlong sequence from `at`: its parameters and intermediates, and its
// final byte, which ends it. Gives where the dropping stopped and whether it goes on.
std::size_t dropSequence(std::string_view bytes, std::size_t at, Carry& carry) {
    while (at < bytes.size() && (isParameterByte(bytes[at]) || isIntermediateByte(bytes[at]))) ++at;
    if (at == bytes.size()) return at;
    carry = Carry::Nothing;
    // A byte that can end no sequence is read afresh.
    return isFinalByte(bytes[at]) ? at + 1 : at;
}

}  // namespace

DecodedInput decodeTerminalInput(std::string_view bytes, Arrival arrival,
                                 const TerminalCharset& charset, Carry carry) {
    DecodedInput decoded;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (carry == Carry::DroppingSequence) {
            at = dropSequence(bytes, at, carry);
            continue;
        }
        Step step = decodeOne(bytes.substr(at), charset);
        if (step.status == Step::Status::Overlong) {
            carry = Carry::DroppingSequence;
            at += step.length;
            continue;
        }
        if (step.status == Step::Status::Incomplete && arrival == Arrival::MoreMayFollow) break;
        if (step.status != Step::Status::Complete) {
            // The escape delay has passed, or what follows Esc starts no sequence: the Esc
            // byte is the Esc key and the bytes after it are read afresh. A cut-off UTF-8
            // character is dropped.
            if (bytes[at] == Escape) decoded.events.push_back(characterKey(Escape));
            at += 1;
            continue;
        }
        if (step.event) decoded.events.push_back(std::move(*step.event));
        at += step.length;
    }
    decoded.consumed = at;
    // Nothing came for the escape delay: the garbage is over.
    decoded.carry = arrival == Arrival::NothingFollows ? Carry::Nothing : carry;
    return decoded;
}

}  // namespace quorvex::terminal

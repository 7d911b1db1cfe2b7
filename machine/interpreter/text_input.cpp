/*
 * Reads standard input one line per call, choosing each time between redirected input, taken piece
 * by piece, and the keyboard, whose keys are echoed and edited here. Both ways set finished_ at
 * the end of input, after which next() returns none without reading again; text before the end is
 * still returned first.
 */
#include "machine/interpreter/text_input.h"

#include "machine/dos/process.h"

namespace quorvex::interpreter {

namespace {
constexpr char EndOfFile = 26, Enter = 13, Backspace = 8;
constexpr char F6 = 64;  // scan code
constexpr std::size_t TypedLineLength = 127;
}  // namespace

std::optional<TextLine> TextInput::next() {
    if (finished_) return std::nullopt;
    return process_.inputRedirected() ? nextRedirected() : nextTyped();
}

std::optional<TextLine> TextInput::nextRedirected() {
    TextLine line;
    for (;;) {
        std::string character = process_.readInput();
        if (character.empty() || character.front() == EndOfFile) {
            finished_ = true;
            line.ended = false;
            if (line.text.empty()) return std::nullopt;
            // A carriage return just before the end counts as a line end: "abc\r" gives "abc" with
            // ended true, while "abc" alone leaves it false.
            if (line.text.back() == '\r') line.text.pop_back(), line.ended = true;
            return line;
        }
        if (character.front() == '\n') {
            if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
            return line;
        }
        line.text += character;
    }
}

std::optional<TextLine> TextInput::nextTyped() {
    pc::Teletype& screen = process_.teletype();
    TextLine line;
    bool endMark = false;
    for (;;) {
        std::string key = process_.waitKey();
        // The leading zero byte tells F6 from a typed '@', whose code is also 64.
        bool f6 = key.size() == 2 && key.front() == '\0' && key.back() == F6;
        if (f6 || key == std::string(1, EndOfFile)) {
            if (!endMark) screen.write("^Z");
            endMark = true;
            continue;
        }
        if (key.size() != 1) continue;
        char character = key.front();
        if (character == Enter) {
            screen.write("\r\n");
            if (!endMark) return line;
            finished_ = true;
            line.ended = false;
            if (line.text.empty()) return std::nullopt;
            return line;
        }
        // Once ^Z is shown, Backspace and further text are dropped, so the mark cannot be taken
        // back and Enter finishes the input.
        if (endMark) continue;
        if (character == Backspace) {
            if (line.text.empty()) continue;
            line.text.pop_back();
            screen.write("\b \b");
        } else if (static_cast<unsigned char>(character) >= 32 &&
                   line.text.size() < TypedLineLength) {
            line.text.push_back(character);
            screen.write(key);
        }
    }
}

}  // namespace quorvex::interpreter

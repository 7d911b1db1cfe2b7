// Keys typed at the two line inputs, the shell's (LINE INPUT with "Redo from start") and the
// interpreter's prompt: the answer is what the keys built, within the line's length, with no
// control character in it, and the cursor ends on the screen at the start of a line.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/line_item.h"
#include "console/text_screen.h"
#include "frontends/script/script_frontend.h"
#include "fuzz_checks.h"
#include "machine/dos/drive_config.h"
#include "machine/interpreter/line_input.h"
#include "machine/machine.h"
#include "machine/programs/registry.h"
#include "support/temp_tree.h"

namespace {

using namespace quorvex;
using fuzz::FuzzInput;
using fuzz::require;

constexpr char Enter = 13, Backspace = 8, Escape = 27, ControlC = 3, Tab = 9;
constexpr std::size_t ShellLineLength = 255;

const testing::TempTree& tree() {
    static testing::TempTree made;
    return made;
}

// A byte 0 and the byte after it are one extended key; every other byte is a key of its own.
std::vector<std::string> keysOf(std::string_view bytes) {
    std::vector<std::string> keys;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == 0 && at + 1 < bytes.size()) {
            keys.push_back(std::string(bytes.substr(at, 2)));
            ++at;
        } else {
            keys.emplace_back(1, bytes[at]);
        }
    }
    keys.emplace_back(1, Enter);
    return keys;
}

// The lines the shell's input reads from the keys, one per Enter.
std::vector<std::string> shellLines(const std::vector<std::string>& keys) {
    std::vector<std::string> lines(1);
    for (const std::string& key : keys) {
        if (key.size() != 1) continue;
        char character = key.front();
        std::string& line = lines.back();
        if (character == Enter) {
            lines.emplace_back();
        } else if (character == Backspace) {
            if (!line.empty()) line.pop_back();
        } else if (static_cast<unsigned char>(character) >= 32 && line.size() < ShellLineLength) {
            line.push_back(character);
        }
    }
    lines.pop_back();
    return lines;
}

// Whether Tab comes before the first Enter: the line then holds names of the tree's files, which
// only the property of its length is checked against.
bool completesNames(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        if (key == std::string(1, Enter)) return false;
        if (key == std::string(1, Tab)) return true;
    }
    return false;
}

// The prompt's editing, with no lines typed before: insert at the cursor (Insert switches to
// typing over), the cursor keys move, Backspace and Delete take out, Esc starts again.
std::string promptLine(const std::vector<std::string>& keys) {
    std::string line;
    std::size_t cursor = 0;
    bool overtype = false;
    for (const std::string& key : keys) {
        if (key.size() == 2 && key.front() == 0) {
            char scan = key.back();
            if (scan == pc::scan::Left && cursor > 0) --cursor;
            if (scan == pc::scan::Right && cursor < line.size()) ++cursor;
            if (scan == pc::scan::Home) cursor = 0;
            if (scan == pc::scan::End) cursor = line.size();
            if (scan == pc::scan::Delete && cursor < line.size()) line.erase(cursor, 1);
            if (scan == pc::scan::Insert) overtype = !overtype;
            continue;
        }
        if (key.size() != 1) continue;
        char character = key.front();
        if (character == Enter) return line;
        if (character == Backspace) {
            if (cursor > 0) line.erase(--cursor, 1);
        } else if (character == Escape) {
            line.clear();
            cursor = 0;
        } else if (static_cast<unsigned char>(character) >= 32 && character != 127) {
            if (overtype && cursor < line.size()) {
                line[cursor++] = character;
            } else if (line.size() < interpreter::CommandLineLength) {
                line.insert(cursor++, 1, character);
            }
        }
    }
    return line;
}

void checkCursor(const pc::VideoMemory& video) {
    require(
        video.cursorRow() >= 1 && video.cursorRow() <= video.rows() && video.cursorColumn() == 1,
        "the line is ended on the screen");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    std::size_t which = input.choice(3);
    int startRow = 1 + static_cast<int>(input.choice(60));
    std::vector<std::string> keys = keysOf(input.rest());

    ScriptFrontend script;
    for (const std::string& key : keys) script.key(key, 1);
    Machine machine(script, dos::defaultDriveConfig(tree().root()), standInPrograms());
    TextScreen screen(machine.video());
    screen.selectScreen(Configuration::Grid80x60);
    screen.moveCursor(startRow, 1);
    Console console(machine, screen);

    std::vector<std::string> lines = shellLines(keys);
    try {
        if (which == 0) {
            std::string answer = console.lineInputText("NAME", QuestionMark::With);
            std::optional<std::string> expected;
            for (const std::string& line : lines)
                if ((expected = readTextItem(line))) break;
            require(expected == answer, "the answer is the first line that reads");
            for (char character : answer)
                require(static_cast<unsigned char>(character) >= 32, "no control character");
        } else if (which == 1) {
            double answer = console.lineInputNumber("COUNT", QuestionMark::Without);
            std::optional<double> expected;
            for (const std::string& line : lines)
                if ((expected = readNumberItem(line))) break;
            require(expected == answer, "the answer is the first line that reads");
            require(std::isfinite(answer), "a number is finite");
        } else {
            std::string answer = interpreter::readCommandLine(machine);
            if (completesNames(keys)) {
                require(answer.size() <= interpreter::CommandLineLength, "the line fits");
            } else {
                require(answer == promptLine(keys), "the prompt's line is what the keys built");
            }
        }
    } catch (const ScriptExhausted&) {
        // Every line was refused: the input asks again.
        require(which != 2, "the prompt takes its first line");
        return 0;
    } catch (const FrontendClosed&) {
        // Ctrl+C with no program running ends the program.
        require(std::find(keys.begin(), keys.end(), std::string(1, ControlC)) != keys.end(),
                "only Ctrl+C or a close ends the input");
        return 0;
    }
    checkCursor(machine.video());
    return 0;
}

// FC: two files compared, as text lines (a difference shown with the lines around it, the
// files found in step again after /nnnn equal lines) or byte by byte with /B. ERRORLEVEL 0
// when they are alike, 1 when they differ, 2 after an error.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "machine/ascii.h"
#include "machine/failure.h"
#include "machine/interpreter/command_line.h"
#include "machine/interpreter/path_text.h"
#include "machine/programs/text/text_files.h"
#include "machine/programs/text/text_programs.h"

namespace quorvex::programs {

namespace {
// Parses the command tail, checks that both names exist and are not directories, then compares the
// files in one of two ways. The byte comparison reads both files in step, a chunk at a time, and
// lists the unequal bytes. The text comparison loads both files as lines, gives each line a key
// shaped by the switches, walks the two lists while the keys agree, and at a mismatch searches for
// the nearest places where they agree again.
constexpr int Alike = 0, Different = 1, Trouble = 2;
constexpr std::size_t ChunkBytes = 64 * 1024;

struct FcCommand {
    bool binary = false;
    bool abbreviated = false;  // /A: a block's first and last lines only
    bool anyCase = false;      // /C
    bool blanksAlike = false;  // /W: runs of blanks and tabs as one, none at the ends
    bool numbers = false;      // /N
    std::size_t resync = 2;    // /nnnn: equal lines that end a difference
    std::size_t buffer = 100;  // /LBn: the most lines a difference may span
    std::vector<std::string> files;
};

// Takes the text only if all of it is a decimal number above zero: "12x" fails because from_chars
// stops at the x. A "0" is written to `value` before it is refused, which does not matter because
// parseFc then drops the whole command.
bool numberAfter(std::string_view text, std::size_t& value) {
    const char* end = text.data() + text.size();
    return !text.empty() && std::from_chars(text.data(), end, value).ptr == end && value > 0;
}

std::optional<FcCommand> parseFc(dos::Process& process, std::string_view tail) {
    FcCommand command;
    for (const std::string& word : interpreter::splitArguments(tail)) {
        // Skipping empty words keeps front() defined, and keeps an empty name out of `files`,
        // which allLines would take for standard input.
        if (word.empty()) continue;
        if (word.front() != '/') {
            command.files.push_back(word);
            continue;
        }
        std::string name = upperCase(word.substr(1));
        if (name == "B") {
            command.binary = true;
        } else if (name == "A") {
            command.abbreviated = true;
        } else if (name == "C") {
            command.anyCase = true;
        } else if (name == "W") {
            command.blanksAlike = true;
        } else if (name == "N") {
            command.numbers = true;
        } else if (name == "L" || name == "T") {
            // Text lines are the default; tabs are kept as they are.
        } else if (name.rfind("LB", 0) == 0 &&
                   numberAfter(std::string_view(name).substr(2), command.buffer)) {
        } else if (numberAfter(name, command.resync)) {
        } else {
            // The two number branches above need no body, since numberAfter stores the value while
            // it is tested. A lone slash, /0 and /LB0 end up here too.
            process.writeOutput("FC: Invalid switch\r\n");
            return std::nullopt;
        }
    }
    if (command.files.size() != 2) {
        process.writeOutput("FC: Insufficient number of file specifications\r\n");
        return std::nullopt;
    }
    return command;
}

// Judges by the extension after the last dot, not by content, so A.EXE.TXT is text, as is a name
// without a dot.
bool binaryByName(std::string_view name) {
    std::string upper = upperCase(interpreter::lastPart(name));
    std::size_t dot = upper.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = upper.substr(dot + 1);
    for (const char* binary : {"EXE", "COM", "SYS", "OBJ", "LIB", "BIN"})
        if (extension == binary) return true;
    return false;
}

int compareBinary(dos::Process& process, const FcCommand& command) {
    dos::Dos& dos = process.dos();
    dos::File first = dos.openFile(command.files[0], dos::Dos::OpenMode::Read);
    dos::File second = dos.openFile(command.files[1], dos::Dos::OpenMode::Read);
    std::uint64_t offset = 0;
    bool differ = false;
    for (;;) {
        std::string left = first.read(ChunkBytes), right = second.read(ChunkBytes);
        std::size_t common = std::min(left.size(), right.size());
        for (std::size_t index = 0; index < common; ++index) {
            if (left[index] == right[index]) continue;
            differ = true;
            char line[40];
            // A against B at offset 10 prints as 0000000A: 41 42. The casts keep bytes above 127
            // from being sign-extended to eight digits.
            std::snprintf(line, sizeof line, "%08llX: %02X %02X\r\n",
                          static_cast<unsigned long long>(offset + index),
                          static_cast<unsigned char>(left[index]),
                          static_cast<unsigned char>(right[index]));
            process.writeOutput(line);
        }
        process.keepAlive();
        offset += common;
        // Unequal chunks are taken to mean that the shorter file has run out. The result is then
        // Different even if all the common bytes agreed.
        if (left.size() != right.size()) {
            bool firstLonger = left.size() > right.size();
            process.writeOutput("FC: " + upperCase(command.files[firstLonger ? 0 : 1]) +
                                " longer than " + upperCase(command.files[firstLonger ? 1 : 0]) +
                                "\r\n\r\n");
            return Different;
        }
        if (left.empty()) break;
    }
    if (!differ) process.writeOutput("FC: no differences encountered\r\n\r\n");
    return differ ? Different : Alike;
}

struct Line {
    std::string text;  // as in the file
    std::string key;   // as compared
    std::size_t number;
};

class TextComparison {
  public:
    // Reads both files whole, since resync looks ahead from a difference. Keys are made once here
    // because that search compares the same lines repeatedly.
    TextComparison(dos::Process& process, const FcCommand& command)
        : process_(process), command_(command) {
        for (int side = 0; side < 2; ++side) {
            std::size_t number = 0;
            for (std::string& text : allLines(process, command.files[side]))
                lines_[side].push_back({text, keyOf(text), ++number});
        }
    }

    int run() {
        std::size_t left = 0, right = 0;
        bool differ = false;
        while (left < lines_[0].size() || right < lines_[1].size()) {
            if (left < lines_[0].size() && right < lines_[1].size() &&
                lines_[0][left].key == lines_[1][right].key) {
                ++left, ++right;
                continue;
            }
            differ = true;
            process_.keepAlive();
            // Neither index is past the end of its list here, so resync can subtract them from the
            // sizes without wrapping around.
            std::optional<std::pair<std::size_t, std::size_t>> again = resync(left, right);
            if (!again) {
                process_.writeOutput("Resync failed.  Files are too different.\r\n");
                showBlock(left, lines_[0].size(), right, lines_[1].size(), false);
                return Different;
            }
            showBlock(left, left + again->first, right, right + again->second, true);
            // Moves past the difference and the equal lines already checked. With resync at 2, A B
            // C D against A X C D differs at index 1, agrees again after a skip of 1 on each side,
            // and goes on from 1 + 1 + 2 = 4. The sum can pass a list's end only when both files
            // end there, and then the loop stops.
            left += again->first + command_.resync;
            right += again->second + command_.resync;
        }
        if (!differ) process_.writeOutput("FC: no differences encountered\r\n\r\n");
        return differ ? Different : Alike;
    }

  private:
    std::string keyOf(const std::string& text) const {
        std::string key;
        if (command_.blanksAlike) {
            // Blanks are held back until another character follows, which drops them at the end,
            // and are not written to an empty key, which drops them at the start: " a  b " becomes
            // "a b".
            bool blank = false;
            for (char character : text) {
                if (character == ' ' || character == '\t') {
                    blank = true;
                    continue;
                }
                if (blank && !key.empty()) key.push_back(' ');
                blank = false;
                key.push_back(character);
            }
        } else {
            key = text;
        }
        return command_.anyCase ? upperCase(key) : key;
    }

    // Whether `count` lines from each place are alike; the ends of both files count as alike.
    bool alike(std::size_t left, std::size_t right) const {
        for (std::size_t step = 0; step < command_.resync; ++step) {
            bool leftEnd = left + step >= lines_[0].size();
            bool rightEnd = right + step >= lines_[1].size();
            // One file running out alone is a mismatch. When both run out together, fewer equal
            // lines than /nnnn asks for are enough, so a difference near the end can still be
            // closed.
            if (leftEnd || rightEnd) return leftEnd && rightEnd;
            if (lines_[0][left + step].key != lines_[1][right + step].key) return false;
        }
        return true;
    }

    // The nearest lines past a difference from which the files agree again.
    std::optional<std::pair<std::size_t, std::size_t>> resync(std::size_t left,
                                                              std::size_t right) const {
        std::size_t leftRest = lines_[0].size() - left, rightRest = lines_[1].size() - right;
        // Tries pairs of skips by their sum, so the fewest skipped lines in total win, and on a
        // tie the pair that skips less of the first file. Zero is left out because the caller has
        // just found these places unlike. Neither skip may exceed the buffer, so the sum ends at
        // twice that.
        for (std::size_t distance = 1; distance <= 2 * command_.buffer; ++distance) {
            for (std::size_t skipLeft = 0; skipLeft <= distance; ++skipLeft) {
                std::size_t skipRight = distance - skipLeft;
                if (skipLeft > std::min(leftRest, command_.buffer) ||
                    skipRight > std::min(rightRest, command_.buffer))
                    continue;
                if (alike(left + skipLeft, right + skipRight))
                    return std::pair{skipLeft, skipRight};
            }
        }
        return std::nullopt;
    }

    void showLine(const Line& line) {
        if (command_.numbers) {
            char number[16];
            std::snprintf(number, sizeof number, "%5zu:  ", line.number);
            process_.writeOutput(number);
        }
        process_.writeOutput(line.text + "\r\n");
    }

    // One file's side: the equal line before, the differing ones, the first equal one after.
    void showSide(int side, std::size_t from, std::size_t to, bool synced) {
        const std::vector<Line>& lines = lines_[side];
        process_.writeOutput("***** " + upperCase(command_.files[side]) + "\r\n");
        if (from > 0) showLine(lines[from - 1]);
        // `to` is one past the last differing line, so one more takes in the equal line after it,
        // unless the file ends there.
        std::size_t end = synced ? std::min(to + 1, lines.size()) : to;
        bool cut = command_.abbreviated && end - from > 2;
        for (std::size_t index = from; index < end; ++index) {
            if (cut && index > from && index + 1 < end) {
                if (index == from + 1) process_.writeOutput("...\r\n");
                continue;
            }
            showLine(lines[index]);
        }
    }

    void showBlock(std::size_t left, std::size_t leftEnd, std::size_t right, std::size_t rightEnd,
                   bool synced) {
        showSide(0, left, leftEnd, synced);
        showSide(1, right, rightEnd, synced);
        process_.writeOutput("*****\r\n\r\n");
    }

    dos::Process& process_;
    const FcCommand& command_;
    std::vector<Line> lines_[2];
};
}  // namespace

int fcMain(dos::Process& process, std::string_view commandTail) {
    std::optional<FcCommand> command = parseFc(process, commandTail);
    if (!command) return Trouble;
    for (const std::string& file : command->files) {
        // A stat that throws leaves this empty, so a failure and a missing file give the same
        // message.
        std::optional<dos::DirectoryEntry> entry;
        try {
            entry = process.dos().stat(file);
        } catch (const Failure&) {
        }
        if (!entry || entry->attributes.directory) {
            process.writeOutput("FC: cannot open " + upperCase(file) +
                                " - No such file or directory\r\n");
            return Trouble;
        }
    }
    process.writeOutput("Comparing files " + upperCase(command->files[0]) + " and " +
                        upperCase(command->files[1]) + "\r\n");
    try {
        // One name with a binary extension is enough to have both files compared byte by byte,
        // even without /B.
        bool binary =
            command->binary || binaryByName(command->files[0]) || binaryByName(command->files[1]);
        if (binary) return compareBinary(process, *command);
        return TextComparison(process, *command).run();
    } catch (const Failure& failure) {
        reportFileFailure(process, failure.code(), command->files[0]);
        return Trouble;
    }
}

}  // namespace quorvex::programs

/*
 * Gives the disk programs their console dialogue on top of a process's redirectable input and
 * output. An empty key from readInput is taken as the end of input, and answerLine must stop on it
 * or it would loop forever. Since the input may be a file, line ends need care: answerKey skips
 * them before a key, answerLine skips a leftover LF.
 */
#include "machine/programs/disk/console_text.h"

#include <cctype>

#include "machine/dos/process.h"
#include "machine/thousands.h"

namespace quorvex::programs {

namespace {
constexpr char Enter = 13, Backspace = 8;
}

void sayLine(dos::Process& process, std::string_view text) {
    process.writeOutput(text);
    process.writeOutput("\r\n");
}

std::string answerKey(dos::Process& process) {
    std::string key = process.readInput();
    // Lines of a file answer one question each: their ends answer nothing.
    while (process.inputRedirected() && (key == "\r" || key == "\n")) key = process.readInput();
    // Control keys and keys of several characters are returned but not echoed.
    bool shown = key.size() == 1 && static_cast<unsigned char>(key.front()) >= 32;
    process.writeOutput((shown ? key : std::string()) + "\r\n");
    return key;
}

std::string answerLine(dos::Process& process, std::size_t most) {
    std::string line;
    for (;;) {
        std::string key = process.readInput();
        if (key.empty() || key == std::string(1, Enter)) break;
        // Keys reported as more than one character cannot be part of the line.
        if (key.size() != 1) continue;
        char character = key.front();
        if (character == '\n') {
            if (line.empty()) continue;  // the rest of a CR LF that ended the line before
            break;
        }
        if (character == Backspace) {
            if (line.empty()) continue;
            line.pop_back();
            // Steps back, blanks the character and steps back again.
            process.writeOutput("\b \b");
        } else if (static_cast<unsigned char>(character) >= 32 && line.size() < most) {
            line.push_back(character);
            process.writeOutput(std::string(1, character));
        }
    }
    process.writeOutput("\r\n");
    return line;
}

void pauseAfterTrouble(dos::Process& process) {
    // Waiting here would swallow input meant for a later question.
    if (process.inputRedirected()) return;
    process.writeOutput("Press any key to continue . . .");
    process.readInput();
    process.writeOutput("\r\n");
}

std::string grouped(std::uint64_t number, std::size_t width) {
    std::string text = withThousands(number);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

int driveOfArgument(std::string_view argument) {
    // Exactly two characters: "b:" gives 1, "B:\" gives -1.
    if (argument.size() != 2 || argument[1] != ':') return -1;
    unsigned char letter = static_cast<unsigned char>(argument[0]);
    if (!std::isalpha(letter)) return -1;
    return std::toupper(letter) - 'A';
}

}  // namespace quorvex::programs

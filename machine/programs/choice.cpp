/*
 * Shows a prompt, waits for one of a set of keys and returns that key's place in the set, counted
 * from 1. The command line is parsed first into keys, prompt text and an optional timed default.
 * The main loop then asks for one key at a time and drops those that are not in the set. The
 * countdown is shared between the loop and the key reader, and the first key pressed ends it for
 * good, even a wrong one.
 */
#include "machine/programs/choice.h"

#include <optional>
#include <string>

#include "machine/ascii.h"

namespace quorvex::programs {

namespace {
// Returned for a bad command line, and when redirected input ends without a valid key.
constexpr int Trouble = 255;

bool digit(char character) {
    return character >= '0' && character <= '9';
}

struct ChoiceCommand {
    std::string keys = "YN";
    bool showKeys = true;       // /N leaves the [Y,N]? out
    bool caseMatters = false;   // /S
    std::optional<char> timed;  // /T:c,nn: the key taken after nn seconds
    int seconds = 0;
    std::string text;
};

// "/C:YNC", "/T:N,05" (the colon is optional); the rest is the text. None after a bad switch,
// its message shown.
std::optional<ChoiceCommand> parseChoice(dos::Process& process, std::string_view tail) {
    ChoiceCommand command;
    std::size_t at = 0;
    // Returns nullopt after showing the message, so a bad switch can be reported and left in one
    // statement.
    auto fail = [&](const std::string& message) {
        process.writeOutput("CHOICE: " + message + "\r\n");
        return std::nullopt;
    };
    while (at < tail.size()) {
        while (at < tail.size() && isBlank(tail[at])) ++at;
        // The first word that does not start with "/" ends the switches, and everything from there
        // on is the prompt's text.
        if (at >= tail.size() || tail[at] != '/') break;
        // A switch also ends at the next slash, so "/N/S" is read as two.
        std::size_t end = at + 1;
        while (end < tail.size() && !isBlank(tail[end]) && tail[end] != '/') ++end;
        std::string word(tail.substr(at + 1, end - at - 1));
        at = end;
        if (word.empty()) return fail("invalid switch - /");
        char letter = asciiUpper(word.front());
        std::string value = word.substr(1);
        // One colon is dropped, so "/C:YNC" and "/CYNC" both give "YNC".
        if (!value.empty() && value.front() == ':') value.erase(0, 1);
        if (letter == 'C') {
            if (value.empty())
                return fail("invalid choice switch syntax. Expected form: /C[:]choices");
            command.keys = value;
        } else if (letter == 'N' && value.empty()) {
            command.showKeys = false;
        } else if (letter == 'S' && value.empty()) {
            command.caseMatters = true;
        } else if (letter == 'T') {
            // One key, a comma and one or two digits: "N,5" and "N,05" both mean 5 seconds, and 99
            // is the most that fits.
            bool good = value.size() >= 3 && value.size() <= 4 && value[1] == ',' &&
                        digit(value[2]) && (value.size() == 3 || digit(value[3]));
            if (!good) return fail("incorrect timeout syntax.  Expected form Tc,nn or T:c,nn");
            command.timed = value[0];
            command.seconds = std::stoi(value.substr(2));
        } else {
            return fail("invalid switch - /" + word);
        }
    }
    command.text = trimmed(tail.substr(std::min(at, tail.size())));
    // One surrounding pair of quotes is removed. The length test keeps a single quote from
    // counting as both ends.
    if (command.text.size() >= 2 && command.text.front() == '"' && command.text.back() == '"')
        command.text = command.text.substr(1, command.text.size() - 2);
    // Folding waits until all switches are read, because /S may come after /C or /T.
    if (!command.caseMatters) command.keys = upperCase(command.keys);
    if (command.timed) {
        if (!command.caseMatters) command.timed = asciiUpper(*command.timed);
        // The timed key must be one of the keys, so that choiceMain finds it and a timeout ends
        // the loop.
        if (command.keys.find(*command.timed) == std::string::npos)
            return fail("timeout default not in specified (or default) choices.");
    }
    return command;
}

// With the text "Go on" and the keys YN this gives "Go on [Y,N]?", and with /N only "Go on".
std::string promptOf(const ChoiceCommand& command) {
    std::string prompt = command.text;
    if (!command.showKeys) return prompt;
    if (!prompt.empty()) prompt += " ";
    prompt += "[";
    for (std::size_t index = 0; index < command.keys.size(); ++index) {
        if (index > 0) prompt += ",";
        prompt += command.keys[index];
    }
    return prompt + "]?";
}

// The next key, or the timed key once its seconds pass with no key pressed (a key pressed
// stops the count); none at the end of redirected input.
std::optional<std::string> nextKey(dos::Process& process, const ChoiceCommand& command,
                                   bool& counting, std::int64_t deadline) {
    // Redirected input ignores the timeout. Without a count running, the read simply waits.
    if (process.inputRedirected() || !counting) {
        std::string key = process.readInput();
        if (key.empty()) return std::nullopt;
        return key;
    }
    for (;;) {
        // The keyboard is looked at before the clock, so a key already waiting at the deadline
        // wins over the default.
        if (!process.keyboard().empty()) {
            counting = false;
            return process.waitKey();
        }
        if (process.clock().milliseconds() >= deadline) return std::string(1, *command.timed);
        process.waitForInput(deadline);
        process.keepAlive();
    }
}
}  // namespace

int choiceMain(dos::Process& process, std::string_view commandTail) {
    std::optional<ChoiceCommand> command = parseChoice(process, commandTail);
    if (!command) return Trouble;
    process.writeOutput(promptOf(*command));
    bool counting = command->timed.has_value();
    // The deadline is set once, before the loop, so it does not move while keys are being read.
    std::int64_t deadline = process.clock().milliseconds() + command->seconds * 1000;
    for (;;) {
        std::optional<std::string> key = nextKey(process, *command, counting, deadline);
        if (!key) {
            process.writeOutput("\r\n");
            return Trouble;
        }
        // A key that arrives as anything but one character cannot be in the set.
        if (key->size() != 1) {
            process.bell();
            continue;
        }
        char typed = command->caseMatters ? key->front() : asciiUpper(key->front());
        std::size_t place = command->keys.find(typed);
        if (place == std::string::npos) {
            // Redirected input is skipped silently until a listed key turns up, line ends
            // included.
            if (!process.inputRedirected()) process.bell();
            continue;
        }
        process.writeOutput(std::string(1, command->keys[place]) + "\r\n");
        // With the keys YNC, N is at place 1 and returns 2. A key listed twice gives its first
        // place.
        return static_cast<int>(place) + 1;
    }
}

}  // namespace quorvex::programs

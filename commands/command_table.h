#pragma once
// The twenty commands of the command bar: number (as their buttons, screens/button_texts.h),
// what is asked when nothing is tagged, the LocationNumber of their region, and the handler
// that runs them.
#include <array>

#include "core/state.h"

namespace quorvex {
struct Shell;

// What a command does when it is started with nothing tagged.
enum class NothingSelected {
    Proceed,        // runs without a selection
    AskForPattern,  // asks for a pattern to stand as the selection
    ClickToGoOn,    // says nothing is selected and waits for a click; takes no pattern
};

struct Command {
    int number;  // CommandNumber, 1-20: k on the first bar row, 10 + k on the second
    NothingSelected nothingSelected;  // what it asks when nothing is tagged
    int location;                     // LocationNumber of a failure while it runs
    State (*handler)(Shell&);  // runs the command on the prepared screen; gives the next state
};

inline constexpr int CommandCount = 20;

const std::array<Command, CommandCount>& commandTable();
// The command with this number, 1 to 20.
const Command& commandFor(int number);

}  // namespace quorvex

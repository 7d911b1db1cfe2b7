#pragma once
// The twenty commands of the command bar: number, button, whether a selection is needed,
// the LocationNumber of their region, and the handler that runs them.
#include <array>

#include "core/state.h"

namespace quorvex {
struct Shell;

enum class SelectionNeed { Needed, NotNeeded };

struct Command {
    int number;                // CommandNumber, 1-20: k on the first bar row, 10 + k on the second
    const char* button;        // the button's text on the bar, such as "[-COPY-]"
    SelectionNeed selection;   // commands 1 to 10 need at least one tagged name
    int location;              // LocationNumber of a failure while it runs
    State (*handler)(Shell&);  // runs the command on the prepared screen; gives the next state
};

inline constexpr int CommandCount = 20;

const std::array<Command, CommandCount>& commandTable();
// The command with this number, 1 to 20.
const Command& commandFor(int number);

}  // namespace quorvex

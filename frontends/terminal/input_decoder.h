#pragma once
// Turns the raw bytes a terminal sends into input events: keys as DOS keys, mouse reports
// (SGR and the legacy X10 form) as presses, releases and moves at text cells.
#include <cstddef>
#include <string_view>
#include <vector>

#include "frontends/terminal/terminal_charset.h"
#include "machine/frontend.h"

namespace quorvex::terminal {

// Whether more bytes may still be on their way. An Esc byte alone is the Esc key only once
// nothing has followed it for the escape delay; until then it may begin a sequence.
enum class Arrival {
    MoreMayFollow,
    NothingFollows,
};

struct DecodedInput {
    std::vector<InputEvent> events;
    // How many leading bytes were used up; the rest begin a sequence not yet complete.
    std::size_t consumed = 0;
};

// Characters come in `charset`: UTF-8, or one byte each.
DecodedInput decodeTerminalInput(std::string_view bytes, Arrival arrival,
                                 const TerminalCharset& charset = TerminalCharset::utf8());

}  // namespace quorvex::terminal

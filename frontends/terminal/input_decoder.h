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

// What one call hands on to the next: a control sequence too long to hold whose bytes are
// being dropped up to its final byte, however many more come.
enum class Carry {
    Nothing,
    DroppingSequence,
};

struct DecodedInput {
    std::vector<InputEvent> events;
    // How many leading bytes were used up; the rest begin a sequence not yet complete.
    std::size_t consumed = 0;
    Carry carry = Carry::Nothing;  // to pass to the next call
};

// Characters come in `charset`: UTF-8, or one byte each. `carry` is what the call before
// handed on. Once nothing follows, a sequence being dropped has ended.
DecodedInput decodeTerminalInput(std::string_view bytes, Arrival arrival,
                                 const TerminalCharset& charset = TerminalCharset::utf8(),
                                 Carry carry = Carry::Nothing);

}  // namespace quorvex::terminal

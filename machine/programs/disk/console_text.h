#pragma once
// How the disk programs talk: lines to standard output, one-key answers and typed lines from
// standard input, numbers with thousands separators.
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

// The text and CR LF on standard output.
void sayLine(dos::Process& process, std::string_view text);
// One key for a question: echoed with a line end; "" at the end of redirected input, whose
// line ends are passed over.
std::string answerKey(dos::Process& process);
// A typed line of at most `most` characters, Backspace taking one back, ended by Enter;
// nothing more at the end of redirected input.
std::string answerLine(dos::Process& process, std::size_t most);
// After a refusal or a failure, so the message is read before whatever started the program
// draws again: "Press any key to continue . . ." and a key, when input is the keyboard.
void pauseAfterTrouble(dos::Process& process);
// 1457664 as "1,457,664", right-aligned in `width` columns.
std::string grouped(std::uint64_t number, std::size_t width = 0);
// The number of the drive a "X:" argument names, or -1 when the text is not of that form.
int driveOfArgument(std::string_view argument);

}  // namespace quorvex::programs

#pragma once
// What the full-screen programs (LIST, EDIT) share on the 80x25 text screen: the rows they
// draw, the colours, waiting for a key or a click, a one-line question, and a refusal shown
// until a key is pressed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/failure.h"
#include "machine/failure_text.h"

namespace quorvex::dos {
class Process;
}

namespace quorvex::programs {

inline constexpr int TitleRow = 1;
inline constexpr int FirstTextRow = 2;
inline constexpr int TextRows = 23;
inline constexpr int KeyRow = 25;
inline constexpr int ScreenColumns = 80;

namespace colour {
inline constexpr std::uint8_t Title = 15;
inline constexpr std::uint8_t Text = 7;
inline constexpr std::uint8_t Keys = 3;
inline constexpr std::uint8_t Notice = 14;
inline constexpr std::uint8_t Problem = 12;
inline constexpr std::uint8_t Match = 10;
}  // namespace colour

// The tabs stops of the text: every eighth column.
inline constexpr int TabWidth = 8;

// A program's time on the screen: the 80x25 text screen, blank, with the cursor home; on
// every way out, a blank screen with the cursor home and hidden for whatever runs next.
class FullScreen {
  public:
    explicit FullScreen(dos::Process& process);
    ~FullScreen();
    FullScreen(const FullScreen&) = delete;
    FullScreen& operator=(const FullScreen&) = delete;

  private:
    dos::Process& process_;
};

// `text` from `column` (from 1) in one colour, cut at the right edge.
void drawText(dos::Process& process, int row, int column, std::string_view text,
              std::uint8_t colour);
// A whole row: `text` then blanks.
void drawRow(dos::Process& process, int row, std::string_view text, std::uint8_t colour);
// A title row: `left` at column 2 and `right` ending at column 79.
void drawTitle(dos::Process& process, std::string_view left, std::string_view right);

enum class Pointer { Ignored, Used };
struct ProgramInput {
    enum class Kind { Key, Click };
    Kind kind = Kind::Key;
    std::string key;  // a DOS key, for Key
    int row = 0;      // the cell clicked with the left button, for Click
    int column = 0;
};
// The keys and, with the pointer used, the left clicks of a program, in the order they come.
// The driver's pointer stays hidden: shown, it would take the arrow keys for itself, and the
// host's own pointer is there to click with.
class ProgramInputs {
  public:
    ProgramInputs(dos::Process& process, Pointer pointer);
    ProgramInputs(const ProgramInputs&) = delete;
    ProgramInputs& operator=(const ProgramInputs&) = delete;

    // Waits for it. Throws Interrupted after Ctrl+C or Ctrl+Break.
    ProgramInput next();
    std::string nextKey();  // waits for a key, clicks ignored

  private:
    dos::Process& process_;
    Pointer pointer_;
    int buttonsBefore_ = 0;  // so a held button is one click, not one per poll
};

// Asks on the key row: `prompt`, then the answer typed (Enter ends it, Esc gives nothing).
std::optional<std::string> askLine(dos::Process& process, ProgramInputs& inputs,
                                   std::string_view prompt);

// Shows a message on the screen of `program` until a key is pressed, then ends the screen.
void showRefusal(dos::Process& process, std::string_view program, std::string_view name,
                 std::string_view message);

// The one name a command tail holds, blanks and all ("EDIT My Letter.txt"): without the blanks
// around it, nor the double quotes that may group it ("EDIT "My Letter.txt"").
std::string_view tailName(std::string_view tail);

}  // namespace quorvex::programs

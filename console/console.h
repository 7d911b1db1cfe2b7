#pragma once
// The console services beside the TextScreen: line input, the key poll, tones, the bell and
// the time of day.
#include <optional>
#include <string>
#include <string_view>

namespace quorvex {
class Machine;
class TextScreen;

enum class QuestionMark { Without, With };
// Whether Esc and a right click end a line input as "back", with no line.
enum class Back { Ignored, EndsInput };

class Console {
  public:
    Console(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {}

    // Shows the prompt (and "? " with the question mark), reads one line of at most 255
    // characters, ends the line, and reads one item from it; "Redo from start" asks again.
    std::string lineInputText(std::string_view prompt, QuestionMark questionMark);
    // The same; with Back::EndsInput, Esc or a right click gives none.
    std::optional<std::string> lineInputText(std::string_view prompt, QuestionMark questionMark,
                                             Back back);
    double lineInputNumber(std::string_view prompt, QuestionMark questionMark);
    // The oldest waiting key, or "" when none is waiting; never waits.
    std::string pollKey();
    // The next key, sleeping until one is typed.
    std::string waitKey();
    void playTone(int hertz, double ticks);
    void bell();
    double clockSeconds() const;  // seconds since midnight, hundredths
    // Let `milliseconds` pass, sleeping on the front end (for loops that watch the clock).
    void idle(int milliseconds);

  private:
    Machine& machine_;
    TextScreen& screen_;
};

}  // namespace quorvex

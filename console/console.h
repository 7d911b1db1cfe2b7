#pragma once
// The console services beside the TextScreen: line input, the key poll, tones, the bell and
// the time of day.
#include <string>
#include <string_view>

namespace quorvex {
class Machine;
class TextScreen;

enum class QuestionMark { Without, With };

class Console {
  public:
    Console(Machine& machine, TextScreen& screen) : machine_(machine), screen_(screen) {}

    // Shows the prompt (and "? " with the question mark), reads one line of at most 255
    // characters, ends the line, and reads one item from it; "Redo from start" asks again.
    std::string lineInputText(std::string_view prompt, QuestionMark questionMark);
    double lineInputNumber(std::string_view prompt, QuestionMark questionMark);
    // The oldest waiting key, or "" when none is waiting (it may wait a few milliseconds on
    // the front end so that a polling loop sleeps).
    std::string pollKey();
    void playTone(int hertz, double ticks);
    void bell();
    double clockSeconds() const;  // seconds since midnight, hundredths
    // Let a few milliseconds pass on the front end (for loops that watch the clock).
    void idle();

  private:
    Machine& machine_;
    TextScreen& screen_;
};

}  // namespace quorvex

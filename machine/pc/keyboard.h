#pragma once
// The keyboard buffer: keys as a text of one character (its code), or of two for a key
// without a character code: code 0 and the scan code.
#include <deque>
#include <optional>
#include <string>

namespace quorvex::pc {

namespace scan {
inline constexpr char Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79, PageUp = 73,
                      PageDown = 81, Insert = 82, Delete = 83, F1 = 59, F10 = 68;
}

inline std::string extendedKey(char scanCode) {
    return std::string{'\0', scanCode};
}

class KeyboardBuffer {
  public:
    void push(std::string key) { keys_.push_back(std::move(key)); }
    std::optional<std::string> pop();
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }

  private:
    std::deque<std::string> keys_;
};

}  // namespace quorvex::pc

#pragma once
// The keyboard buffer: keys as a text of one character (its code), or of two for a key
// without a character code: code 0 and the scan code. It holds a generous number of keys and
// drops those beyond (a paste far larger than any program reads), so it never grows without
// end.
#include <cstddef>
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
    static constexpr std::size_t MostKeys = 16384;

    // False when the buffer is full: the key is dropped.
    bool push(std::string key);
    // A key that a keyboard interrupt's handler put in, having had it as scan codes already.
    bool pushHandled(std::string key);
    std::optional<std::string> pop();
    // The first key typed that has not been through the keyboard's interrupt yet.
    std::optional<std::string> takeTyped();
    const std::string* peek() const { return keys_.empty() ? nullptr : &keys_.front(); }
    // The key `index` places from the front (0: the one pop gives next); index < size().
    const std::string& at(std::size_t index) const { return keys_[index]; }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() {
        keys_.clear();
        handled_.clear();
    }

  private:
    std::deque<std::string> keys_;
    std::deque<bool> handled_;  // beside each key
};

}  // namespace quorvex::pc

#pragma once
// The keyboard's side of the board: the byte a program reads at port 60h, the status at 64h
// (bit 0: a byte waits), and the scan codes of keys typed, one byte an interrupt (line 1)
// once the last was read and its interrupt ended.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace quorvex::pc {

class KeyboardController {
  public:
    static constexpr std::uint16_t DataPort = 0x60, StatusPort = 0x64;

    // The key's scan codes join those waiting.
    void type(const std::string& key);
    // Whether a byte waits to be sent.
    bool hasWaiting() const { return !waiting_.empty(); }
    // Sends the next byte to port 60h.
    void sendNext();

    std::uint8_t readData();
    std::uint8_t status() const { return full_ ? 1 : 0; }
    // The byte at port 60h, and the key it is the make code of, if it is one.
    std::uint8_t data() const { return data_; }
    const std::optional<std::string>& keyMade() const { return keyMade_; }

  private:
    struct Byte {
        std::uint8_t code;
        std::optional<std::string> key;  // on the key's own make code
    };
    std::deque<Byte> waiting_;
    std::uint8_t data_ = 0;
    std::optional<std::string> keyMade_;
    bool full_ = false;
};

}  // namespace quorvex::pc

#pragma once
// What a fuzz target does when a property fails: says which, and aborts, so libFuzzer keeps
// the input that broke it.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvex::fuzz {

void require(bool holds, std::string_view property);

// Reads the fuzzer's bytes as a series of small choices and then text.
class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    // A number in [0, limit), 0 once the bytes run out.
    std::size_t choice(std::size_t limit);
    // Text up to the next byte `separator`, or all the rest.
    std::string_view textUntil(char separator);
    std::string_view rest() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }

  private:
    std::string_view bytes_;
};

}  // namespace quorvex::fuzz

#include "machine/pc/keyboard.h"

namespace quorvex::pc {

std::optional<std::string> KeyboardBuffer::pop() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace quorvex::pc

/*
 * Queues keys first in, first out, refusing a new one at MostKeys and giving nothing when there is
 * none.
 */
#include "machine/pc/keyboard.h"

namespace quorvex::pc {

bool KeyboardBuffer::push(std::string key) {
    if (keys_.size() >= MostKeys) return false;
    keys_.push_back(std::move(key));
    return true;
}

std::optional<std::string> KeyboardBuffer::pop() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

}  // namespace quorvex::pc

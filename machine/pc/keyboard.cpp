/*
 * Keeps two deques in step, the keys and a flag beside each, so that a key can leave from the
 * front or, for the keyboard interrupt, from further back. Every change must touch both, since
 * takeTyped finds a key by the position of its flag.
 */
#include "machine/pc/keyboard.h"

#include <algorithm>

namespace quorvex::pc {

bool KeyboardBuffer::push(std::string key) {
    if (keys_.size() >= MostKeys) return false;
    keys_.push_back(std::move(key));
    handled_.push_back(false);
    return true;
}

bool KeyboardBuffer::pushHandled(std::string key) {
    if (!push(std::move(key))) return false;
    handled_.back() = true;
    return true;
}

std::optional<std::string> KeyboardBuffer::pop() {
    if (keys_.empty()) return std::nullopt;
    std::string key = std::move(keys_.front());
    keys_.pop_front();
    handled_.pop_front();
    return key;
}

std::optional<std::string> KeyboardBuffer::takeTyped() {
    auto found = std::find(handled_.begin(), handled_.end(), false);
    if (found == handled_.end()) return std::nullopt;
    // With flags true, false the distance is 1: the second key is taken and the first stays for
    // pop.
    auto at = keys_.begin() + (found - handled_.begin());
    std::string key = std::move(*at);
    keys_.erase(at);
    handled_.erase(found);
    return key;
}

}  // namespace quorvex::pc

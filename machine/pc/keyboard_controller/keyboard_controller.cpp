/*
 * Queues the scan code bytes of typed keys and moves them one at a time into a single output byte.
 * sendNext does not look at full_, so the caller decides when the last byte may be replaced.
 */
#include "machine/pc/keyboard_controller/keyboard_controller.h"

#include "machine/pc/keyboard_controller/scan_codes.h"

namespace quorvex::pc {

void KeyboardController::type(const std::string& key) {
    ScanSequence sequence = scanCodesOf(key);
    // For "A" the bytes are 2A 1E 9E AA with make = 1, so only 1E carries the key.
    for (std::size_t i = 0; i < sequence.bytes.size(); ++i)
        waiting_.push_back(
            Byte{sequence.bytes[i], i == sequence.make ? std::optional(key) : std::nullopt});
}

void KeyboardController::sendNext() {
    if (waiting_.empty()) return;
    data_ = waiting_.front().code;
    keyMade_ = std::move(waiting_.front().key);
    waiting_.pop_front();
    full_ = true;
}

std::uint8_t KeyboardController::readData() {
    // Only the status bit drops; data_ stays, so another read gives the same byte.
    full_ = false;
    return data_;
}

}  // namespace quorvex::pc

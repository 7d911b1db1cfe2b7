#pragma once
// SDL's keys as the keyboard buffer holds them: a character code, or code 0 and the scan code.
#include <SDL_keyboard.h>

#include <optional>
#include <string>
#include <string_view>

namespace quorvex::window {

// The key a key press gives when its character does not come as text: Esc, Enter, Backspace,
// Tab, the cursor and function keys, and the Ctrl and Alt combinations. None for a press that
// only types a character (that arrives as text) or means nothing to the machine.
std::optional<std::string> dosKeyOfPress(SDL_Keycode key, std::uint16_t modifiers);

// Whether a press with these modifiers types no text of its own (Ctrl or Alt held).
bool combination(std::uint16_t modifiers);

// Typed text (UTF-8) as character keys in code page 437; characters it lacks are dropped.
std::string dosKeysOfText(std::string_view utf8);

}  // namespace quorvex::window

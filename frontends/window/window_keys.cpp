#include "frontends/window/window_keys.h"

#include <array>
#include <optional>

#include "frontends/common/code_page_437.h"
#include "machine/pc/keyboard.h"
#include "machine/utf8.h"

namespace quorvex::window {

namespace {

std::string plain(char code) {
    return std::string(1, code);
}

std::string extended(int scanCode) {
    return pc::extendedKey(static_cast<char>(scanCode));
}

// Scan codes of the letters a to z, which Alt and a letter give.
constexpr std::array<int, 26> LetterScanCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};

enum class Held { None, Shift, Ctrl, Alt };

Held heldOf(std::uint16_t modifiers) {
    // Right Alt is often the key that types a layout's third characters, so it is not Alt.
    if (modifiers & KMOD_LALT) return Held::Alt;
    if (modifiers & KMOD_CTRL) return Held::Ctrl;
    if (modifiers & KMOD_SHIFT) return Held::Shift;
    return Held::None;
}

// F1-F10 give 59-68; with Shift 84-93, with Ctrl 94-103, with Alt 104-113. F11 and F12 give
// 133 and 134, then 135, 137 and 139 on.
std::optional<std::string> functionKey(int number, Held held) {
    if (number <= 10) {
        constexpr std::array<int, 4> First = {59, 84, 94, 104};
        return extended(First[static_cast<std::size_t>(held)] + number - 1);
    }
    constexpr std::array<int, 4> First = {133, 135, 137, 139};
    return extended(First[static_cast<std::size_t>(held)] + number - 11);
}

// The cursor keys: the plain scan code, or the one Ctrl gives (0 where it gives none).
struct CursorKey {
    SDL_Keycode key;
    SDL_Keycode keypadKey;
    int scanCode;
    int withCtrl;
};
constexpr std::array<CursorKey, 10> CursorKeys = {{
    {SDLK_UP, SDLK_KP_8, pc::scan::Up, 141},
    {SDLK_DOWN, SDLK_KP_2, pc::scan::Down, 145},
    {SDLK_LEFT, SDLK_KP_4, pc::scan::Left, 115},
    {SDLK_RIGHT, SDLK_KP_6, pc::scan::Right, 116},
    {SDLK_HOME, SDLK_KP_7, pc::scan::Home, 119},
    {SDLK_END, SDLK_KP_1, pc::scan::End, 117},
    {SDLK_PAGEUP, SDLK_KP_9, pc::scan::PageUp, 132},
    {SDLK_PAGEDOWN, SDLK_KP_3, pc::scan::PageDown, 118},
    {SDLK_INSERT, SDLK_KP_0, pc::scan::Insert, 146},
    {SDLK_DELETE, SDLK_KP_PERIOD, pc::scan::Delete, 147},
}};

std::optional<std::string> cursorKey(SDL_Keycode key, Held held) {
    for (const CursorKey& cursor : CursorKeys) {
        if (key != cursor.key && key != cursor.keypadKey) continue;
        return extended(held == Held::Ctrl ? cursor.withCtrl : cursor.scanCode);
    }
    return std::nullopt;
}

std::optional<std::string> editingKey(SDL_Keycode key, Held held) {
    switch (key) {
        case SDLK_ESCAPE:
            return plain(27);
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return plain(held == Held::Ctrl ? 10 : 13);
        case SDLK_BACKSPACE:
            return plain(held == Held::Ctrl ? 127 : 8);
        case SDLK_TAB:
            if (held == Held::Shift) return extended(15);
            return plain(9);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> combinationKey(SDL_Keycode key, Held held) {
    if (key >= SDLK_a && key <= SDLK_z) {
        int letter = static_cast<int>(key - SDLK_a);
        if (held == Held::Ctrl) return plain(static_cast<char>(letter + 1));
        return extended(LetterScanCodes[static_cast<std::size_t>(letter)]);
    }
    if (held == Held::Alt && key >= SDLK_0 && key <= SDLK_9) {
        int digit = static_cast<int>(key - SDLK_0);
        // Alt and 1-9 give 120-128, Alt and 0 gives 129.
        return extended(digit == 0 ? 129 : 119 + digit);
    }
    return std::nullopt;
}

}  // namespace

bool combination(std::uint16_t modifiers) {
    Held held = heldOf(modifiers);
    return held == Held::Ctrl || held == Held::Alt;
}

std::optional<std::string> dosKeyOfPress(SDL_Keycode key, std::uint16_t modifiers) {
    Held held = heldOf(modifiers);
    if (key >= SDLK_F1 && key <= SDLK_F10)
        return functionKey(static_cast<int>(key - SDLK_F1) + 1, held);
    if (key == SDLK_F11 || key == SDLK_F12) return functionKey(key == SDLK_F11 ? 11 : 12, held);
    if (auto editing = editingKey(key, held)) return editing;
    // The keypad's digits type text while Num Lock is on; otherwise they move the cursor.
    bool keypad = key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;
    if (!keypad || !(modifiers & KMOD_NUM)) {
        if (auto cursor = cursorKey(key, held)) return cursor;
    }
    if (held == Held::Ctrl || held == Held::Alt) return combinationKey(key, held);
    return std::nullopt;
}

std::string dosKeysOfText(std::string_view utf8) {
    std::string keys;
    std::size_t at = 0;
    while (at < utf8.size()) {
        std::optional<char32_t> character = nextUtf8(utf8, at);
        if (!character) {
            ++at;  // a malformed byte types nothing
            continue;
        }
        if (auto code = frontends::codePage437Of(*character)) keys += static_cast<char>(*code);
    }
    return keys;
}

}  // namespace quorvex::window

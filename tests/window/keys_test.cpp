/*
 * Checks how SDL key presses and typed text become the byte strings of the DOS keyboard buffer.
 * One keystroke can reach SDL both as a press and as text, so the tables also fix which of the two
 * yields the key and which yields nothing.
 */
#include <gtest/gtest.h>

#include "frontends/window/window_keys.h"

namespace quorvex::window {
namespace {

// The braces matter: they list two characters, while parentheses would mean a count of 0 and a
// fill character, giving an empty string.
std::string ext(int scanCode) {
    return std::string{'\0', static_cast<char>(scanCode)};
}

TEST(WindowKeys, PressesAsTheKeyboardBufferHoldsThem) {
    struct Case {
        SDL_Keycode key;
        std::uint16_t modifiers;
        // No value means that the press itself gives no key.
        std::optional<std::string> dos;
    };
    for (const Case& c : std::initializer_list<Case>{
             {SDLK_ESCAPE, 0, "\x1b"},
             {SDLK_RETURN, 0, "\r"},
             {SDLK_KP_ENTER, 0, "\r"},
             {SDLK_BACKSPACE, 0, "\b"},
             {SDLK_TAB, 0, "\t"},
             {SDLK_TAB, KMOD_LSHIFT, ext(15)},
             {SDLK_UP, 0, ext(72)},
             {SDLK_DOWN, 0, ext(80)},
             {SDLK_LEFT, KMOD_LCTRL, ext(115)},
             {SDLK_HOME, 0, ext(71)},
             {SDLK_PAGEDOWN, 0, ext(81)},
             {SDLK_DELETE, 0, ext(83)},
             {SDLK_KP_8, 0, ext(72)},              // keypad without Num Lock
             {SDLK_KP_8, KMOD_NUM, std::nullopt},  // with it the digit comes as text
             {SDLK_F1, 0, ext(59)},
             {SDLK_F10, 0, ext(68)},
             {SDLK_F1, KMOD_LSHIFT, ext(84)},
             {SDLK_F2, KMOD_RCTRL, ext(95)},
             {SDLK_F3, KMOD_LALT, ext(106)},
             {SDLK_F11, 0, ext(133)},
             {SDLK_F12, KMOD_LALT, ext(140)},
             {SDLK_a, KMOD_LCTRL, "\x01"},
             {SDLK_z, KMOD_RCTRL, "\x1a"},
             {SDLK_x, KMOD_LALT, ext(45)},
             {SDLK_q, KMOD_LALT, ext(16)},
             {SDLK_1, KMOD_LALT, ext(120)},
             {SDLK_0, KMOD_LALT, ext(129)},
             {SDLK_a, 0, std::nullopt},          // comes as text
             {SDLK_a, KMOD_RALT, std::nullopt},  // a layout's third character, as text
             {SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
         }) {
        EXPECT_EQ(dosKeyOfPress(c.key, c.modifiers), c.dos)
            << SDL_GetKeyName(c.key) << " with " << c.modifiers;
    }
}

TEST(WindowKeys, TypedTextInTheCodePage) {
    EXPECT_EQ(dosKeysOfText("Az 9"), "Az 9");
    EXPECT_EQ(dosKeysOfText("\xC3\xA9"), "\x82");  // e acute is 130
    // The literal is split because a hex escape takes in every hex digit that follows, so the a
    // would join the last byte.
    EXPECT_EQ(dosKeysOfText("\xE2\x82\xAC"
                            "a"),
              "a");                                            // the euro sign is not there
    EXPECT_EQ(dosKeysOfText("\xC3\x9F\xC2\xB1"), "\xE1\xF1");  // sharp s, plus-minus
}

TEST(WindowKeys, CombinationsTypeNoTextOfTheirOwn) {
    // Ctrl and the left Alt mark a press whose accompanying text must be dropped; with the right
    // Alt the text is the key.
    EXPECT_TRUE(combination(KMOD_LCTRL));
    EXPECT_TRUE(combination(KMOD_LALT));
    EXPECT_FALSE(combination(KMOD_LSHIFT));
    EXPECT_FALSE(combination(KMOD_RALT));
    EXPECT_FALSE(combination(KMOD_NUM));
}

}  // namespace
}  // namespace quorvex::window

#pragma once
// The twenty buttons of the command bar as shown: each one's text, and what it does and asks,
// for the help screen. The command bar's commands are numbered as these, 1 to 20.
#include <array>

namespace quorvex {

struct ButtonText {
    const char* button;  // the button's text on the bar, such as "[-COPY-]"
    const char* help;    // what it does and what it asks, for the help screen
};

inline constexpr int ButtonCount = 20;

const std::array<ButtonText, ButtonCount>& buttonTexts();
// The button numbered `number`, 1 to 20.
const ButtonText& buttonText(int number);

}  // namespace quorvex

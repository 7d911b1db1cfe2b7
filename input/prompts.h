#pragma once
// The key prompt (a pause, and the answer to every yes/no question) and the click prompt that
// ends most commands.
#include <string>

#include "core/state.h"

namespace quorvex {
struct Shell;

// "PRESS A KEY TO CONTINUE." at column 26, a tone, one key; leaves colour 10 in force.
std::string keyPrompt(Shell& shell);
// "LEFT CLICK TO CONTINUE"; gives RestoreScreen, or DriveSelect on button 2.
State clickPrompt(Shell& shell);

}  // namespace quorvex

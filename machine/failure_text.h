#pragma once
// What each failure number means to the user, from one table: as the interpreter and the DOS
// utilities word it, and in a few words for a program's own line.
#include <string>

#include "machine/failure.h"

namespace quorvex {

// The interpreter's message: "Access denied", "Not ready reading drive A" (on a line of its
// own), "General failure on drive C"; `driveLetter` is the drive the failure concerns.
std::string failureMessage(FailureCode code, char driveLetter);
// A blank line, then "Not ready reading drive A".
std::string notReadyMessage(char driveLetter);
// A few lower-case words for a program's own line: "access denied", "the drive is not ready".
std::string failureText(FailureCode code);

}  // namespace quorvex

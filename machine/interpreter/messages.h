#pragma once
// The interpreter's words for the failure numbers of the DOS layer.
#include <string>

#include "machine/failure.h"

namespace quorvex::interpreter {

// `driveLetter` is used by "Not ready reading drive A".
std::string failureMessage(FailureCode code, char driveLetter);
// A blank line, then "Not ready reading drive A".
std::string notReadyMessage(char driveLetter);

}  // namespace quorvex::interpreter

#pragma once
// What the error trap's failure number means, in words, for the row below its message.
#include <string>

#include "machine/failure.h"

namespace quorvex {

// "58: the new name is in use or access is refused"; empty for a number with no words.
std::string errorWords(FailureCode code);

}  // namespace quorvex

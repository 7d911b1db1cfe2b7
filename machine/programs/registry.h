#pragma once
// The built-in programs: the files of the system drive Z:, each a program of its own.
#include "machine/dos/process.h"

namespace quorvex {

const dos::ProgramTable& standInPrograms();

}  // namespace quorvex

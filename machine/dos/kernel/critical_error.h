#pragma once
// The critical error (INT 24h): a drive that is not ready, asked about through the program's
// own handler where it hooked one, else with DOS's "Abort, Retry, Fail?".
#include <cstdint>

#include "machine/dos/kernel/kernel_state.h"

namespace quorvex::dos::kernel {

enum class CriticalAnswer : std::uint8_t { Ignore = 0, Retry = 1, Abort = 2, Fail = 3 };

// Asks what to do about the drive `drive` not being ready.
CriticalAnswer askCriticalError(KernelState& state, const pc::Registers& registers, int drive,
                                DiskAccess access);
// DOS's own handler: the message, the question, and the key that answers it.
CriticalAnswer defaultCriticalError(KernelState& state, int drive, DiskAccess access);

}  // namespace quorvex::dos::kernel

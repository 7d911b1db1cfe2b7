#pragma once
// The failure number an action throws, 0 when it throws none.
#include <functional>

#include "machine/failure.h"

namespace quorvex::testing {

inline int failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failureNumber(failure.code());
    }
    return 0;
}

}  // namespace quorvex::testing

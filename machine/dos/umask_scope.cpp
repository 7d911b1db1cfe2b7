#include "machine/dos/umask_scope.h"

#include <sys/stat.h>

#include <mutex>

namespace quorvex::dos {

namespace {

std::mutex reading;  // one reader at a time, so no reader sees another's zero
int scopes = 0;      // UmaskReadOnce objects living
mode_t held = 0;     // the mask the first of them read

mode_t readUmask() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

mode_t currentUmask() {
    std::lock_guard guard(reading);
    return scopes > 0 ? held : readUmask();
}

UmaskReadOnce::UmaskReadOnce() {
    std::lock_guard guard(reading);
    if (scopes++ == 0) held = readUmask();
}

UmaskReadOnce::~UmaskReadOnce() {
    std::lock_guard guard(reading);
    --scopes;
}

}  // namespace quorvex::dos

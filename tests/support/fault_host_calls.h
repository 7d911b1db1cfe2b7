#pragma once
// Host calls that fail where a test says: the call numbered N (counted from when the test
// arms it), every call of a kind, EINTR before each call, or short transfers. Calls may come
// from several threads at once (the archivers' readers); they are counted in the order made.
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "machine/dos/host_calls.h"

namespace quorvex::testing {

class FaultHostCalls final : public dos::HostCalls {
  public:
    // From now on, count the calls; the one numbered `index` (0 first) fails with `error`.
    void failCall(int index, int error) {
        calls.clear();
        failing_ = index;
        error_ = error;
    }
    // From now on, the call of kind `call` numbered `index` (0 first) fails with `error`.
    void failCallOf(dos::HostCall call, int index, int error) {
        calls.clear();
        kind_ = call;
        failingOfKind_ = index;
        error_ = error;
    }
    // Every call of one kind fails with `error`.
    void failEvery(dos::HostCall call, int error) {
        everyCall_ = call;
        error_ = error;
    }
    // Each call is first interrupted by a signal once (EINTR), then made.
    void interruptEach(bool on) { interrupt_ = on; }
    // Reads, writes and in-kernel copies move at most this many bytes a call.
    void shortTransfers(std::size_t mostBytes) { mostBytes_ = mostBytes; }
    void heal() {
        failing_ = -1;
        failingOfKind_ = -1;
        everyCall_.reset();
        interrupt_ = false;
        mostBytes_ = HostFault{}.mostBytes;
    }

    std::vector<dos::HostCall> calls;  // every call asked for since failCall, retries too

    using HostFault = dos::HostFault;
    // What the armed faults make of one call (for host calls built around these).
    HostFault decide(dos::HostCall call) {
        std::lock_guard hold(lock_);
        if (interrupt_ && !interrupted_) {
            interrupted_ = true;
            return {EINTR, mostBytes_};
        }
        interrupted_ = false;
        calls.push_back(call);
        int index = static_cast<int>(calls.size()) - 1;
        if (index == failing_ || everyCall_ == call) return {error_, mostBytes_};
        if (call == kind_ && failingOfKind_ >= 0 &&
            std::count(calls.begin(), calls.end(), call) == failingOfKind_ + 1)
            return {error_, mostBytes_};
        return {0, mostBytes_};
    }

  protected:
    HostFault fault(dos::HostCall call) override { return decide(call); }

  private:
    int failing_ = -1;                          // the call to fail, -1 for none
    dos::HostCall kind_ = dos::HostCall::Open;  // with failingOfKind_: the kind counted
    int failingOfKind_ = -1;                    // the call of that kind to fail, -1 for none
    std::optional<dos::HostCall> everyCall_;    // the kind of call to fail every time
    int error_ = 0;                             // the errno they fail with
    bool interrupt_ = false;                    // interrupt each call once
    bool interrupted_ = false;                  // the last call was interrupted
    std::size_t mostBytes_ = HostFault{}.mostBytes;
    std::mutex lock_;  // decide may be asked from several threads
};

}  // namespace quorvex::testing

#pragma once
// Many files copied at once: the caller prepares each file's pending file and concludes each
// copy in the order given, while workers make the files, move their bytes, date and
// permissions, and name them, one after another in that order, where the pending file can be
// named on their thread; nothing is named after a failure that stops the copy.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/dos/dos.h"
#include "machine/failure.h"
#include "machine/interpreter/file_copy.h"

namespace quorvex::interpreter {

class CopyPipeline {
  public:
    // One file's copy as the caller sets it up, and what became of it.
    struct Copy {
        dos::HeldDirectory* from = nullptr;
        dos::DirectoryEntry file;
        std::unique_ptr<dos::PendingFile> target;
        std::string fromPath, toPath;  // as the messages name them
        bool announced = false;        // its name was said before it started
        // Once a worker is done with it: the result, or the failure it threw.
        CopyResult result = CopyResult::Copied;
        std::exception_ptr failure;
        bool named = false;  // by the worker: the pending file is still to be told
    };

    // `stopsTheCopy` tells a failure after which no file may be named.
    CopyPipeline(CopyWays& ways, std::function<bool(FailureCode)> stopsTheCopy);
    // The copies in flight are waited for; none is named after this, those not named are
    // dropped.
    ~CopyPipeline();
    CopyPipeline(const CopyPipeline&) = delete;
    CopyPipeline& operator=(const CopyPipeline&) = delete;

    bool full() const { return inFlight_.size() >= depth_; }
    bool empty() const { return inFlight_.empty(); }
    void start(std::unique_ptr<Copy> copy);
    // The oldest copy started, once its worker is done with it, and with it every copy after
    // it that is done too, in the order started.
    std::vector<std::unique_ptr<Copy>> takeDone();

  private:
    struct Slot {
        std::unique_ptr<Copy> copy;
        bool written = false;  // its content, by a worker
        bool done = false;     // and named, or not to be
    };
    void work();
    // Consecutive copies for one worker, taken at one handoff.
    std::vector<std::shared_ptr<Slot>> takeBatch();
    // The copies whose content is written, from the oldest not yet named, while no other
    // worker names them: one after another, with no worker waiting for its turn.
    void nameInTurn(std::unique_lock<std::mutex>& guard);
    void name(Copy& copy, bool mayName);
    bool stops(const std::exception_ptr& failure) const;

    CopyWays& ways_;
    std::function<bool(FailureCode)> stopsTheCopy_;
    std::size_t depth_;
    std::deque<std::shared_ptr<Slot>> inFlight_;  // in the order started
    std::mutex lock_;
    std::condition_variable queued_, finished_;
    std::deque<std::shared_ptr<Slot>> waiting_;  // started, no worker on it yet
    std::size_t idle_ = 0;                       // workers waiting for a copy
    std::deque<std::shared_ptr<Slot>> toName_;   // not yet named, in the order started
    bool naming_ = false;                        // a worker names them now
    bool namingStopped_ = false;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex::interpreter

#pragma once
// Many files copied at once: the caller makes each file's pending file and names it once whole,
// in the order given, while workers move the bytes, date and permissions of several files at a
// time, so no file waits for the one before it to reach the disk.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "machine/dos/dos.h"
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
    };

    explicit CopyPipeline(CopyWays& ways);
    // The copies in flight are waited for, and dropped: none of them takes its name.
    ~CopyPipeline();
    CopyPipeline(const CopyPipeline&) = delete;
    CopyPipeline& operator=(const CopyPipeline&) = delete;

    bool full() const { return inFlight_.size() >= depth_; }
    bool empty() const { return inFlight_.empty(); }
    void start(std::unique_ptr<Copy> copy);
    // The oldest copy started, once its worker is done with it.
    std::unique_ptr<Copy> takeOldest();

  private:
    struct Slot {
        std::unique_ptr<Copy> copy;
        bool done = false;
    };
    void work();

    CopyWays& ways_;
    std::size_t depth_;
    std::deque<std::shared_ptr<Slot>> inFlight_;  // in the order started
    std::mutex lock_;
    std::condition_variable queued_, finished_;
    std::deque<std::shared_ptr<Slot>> waiting_;  // started, no worker on it yet
    std::size_t idle_ = 0;                       // workers waiting for a copy
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace quorvex::interpreter
